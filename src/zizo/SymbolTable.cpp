/*
 * Interns texts as Name objects and builds struct values from the types that those names carry. A
 * declaration goes through installStructType() and a use through lookupStructType(), so a type
 * must be installed first. Methods get a mangled name, which nameFromMangledName() undoes.
 */
#include "zizo/SymbolTable.h"

#include "zizo/errors.h"

namespace vornic {

ZizoValue StructType::instantiate(const ZizoValue& initializer) const
{
    const auto object = makeRef<ZizoStruct>(*this);
    const ZizoValues given = initializer.elements();
    for (const MemberInfo& member : members) {
        if (object->lookupMember(*member.name))
            zizo_die("Struct contains a duplicate member '%s'", member.name->c_str());
        ZizoValue value(member.type);
        if (initializer.isList()) {
            // The members built so far number the next element: for three members and a list of
            // two, the third finds 2 == 2 and dies.
            if (object->members.size() == given.size())
                zizo_die("struct initializer list is missing member values");
            value = given[object->members.size()];
            if (value.dataType() != member.type)
                zizo_die("struct member '%s' initialized with a %s but needs a %s",
                         member.name->c_str(), value.typeName(), ZizoTypeName(member.type));
        }
        if (member.structName)
            member.structName->lookupStructType();
        object->members.push_back({std::move(value), member.name});
    }
    return object;
}

const ZizoValue& Name::literal()
{
    // Map keys compare strings by address, so uses of one literal must share one object to find
    // the same entry.
    if (_literal.isVoid())
        _literal = makeString(c_str());
    return _literal;
}

const StructType& Name::lookupStructType() const
{
    if (!_structType)
        zizo_die("struct type '%s' is not defined", c_str());
    return *_structType;
}

StructType& Name::installStructType()
{
    if (_structType)
        zizo_die("struct %s is already declared", c_str());
    return _structType.emplace(StructType{this, {}});
}

Name& SymbolTable::strsave(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    if (const auto found = _names.find(text); found != _names.end())
        return *found->second;
    auto name = std::make_unique<Name>(text);
    // The key views the text inside the heap-allocated Name, so it outlives the argument.
    const std::string_view key = name->text.view();
    return *_names.emplace(key, std::move(name)).first->second;
}

Name& SymbolTable::methodNameFromStructAndFunction(const Name& method, const Name& structName)
{
    constexpr size_t kMaxLength = 127;
    return strsave(formatted("#%s$$%s", method.c_str(), structName.c_str()).substr(0, kMaxLength));
}

std::string_view nameFromMangledName(std::string_view name)
{
    // In "#play$$Note" the "$$" is found at 5, so 4 characters, "play", are taken.
    return name.starts_with('#') ? name.substr(1, name.find("$$") - 1) : name;
}

}  // namespace vornic
