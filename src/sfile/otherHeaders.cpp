// The readers of the less common header types.
#include "sfile/headerCommon.h"

namespace vornic::headers {

bool read_bicsf_header(Record file, FileHeader& header)
{
    header.type = kBicsfHeader;
    header.typeSpecifier = file.code(28);
    header.distributed = true;
    header.dataLocation = kIrcamHeaderSize;
    if (const int code = file.i32(40); code == 2 || code == 4)
        header.format = formatOfCode(kIrcamCodes, code);
    const auto readBlock = [&](const Chunk& block) {
        if (block.named("COMM"))
            header.comment = block.range();
        return block.named("COMM") || block.code(0) == 0 || block.size == 0 ? Walk::kStop
                                                                            : Walk::kGoOn;
    };
    const auto end = walkChunks(file.at(44), header.dataLocation, readBlock, false);
    return !end || *end >= header.dataLocation || lostAt("Bicsf header chunks confused", *end);
}

std::optional<bool> readOtherForms(Record, FileHeader&)
{
    return std::nullopt;
}
std::optional<bool> readOtherHeader(Record, FileHeader&)
{
    return std::nullopt;
}

}  // namespace vornic::headers
