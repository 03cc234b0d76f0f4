#pragma once

#include "base/LiveString.h"
#include "zizo/ZizoValue.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vornic {

struct MemberInfo {
    Name* name = nullptr;
    ZizoDataType type = ZizoVoidType;
    Name* structName = nullptr;  // for a member that is itself a struct
};

struct StructType {
    const Name* name;
    std::vector<MemberInfo> members;

    /// A new struct, whose members take the elements of a list or, given void, are empty.
    ZizoValue instantiate(const ZizoValue& initializer) const;
};

/// An interned text: an identifier, a string literal or a string that was handed to the engine.
/// It carries whatever it names at the moment, so finding a variable takes no search.
struct Name {
    explicit Name(std::string_view characters) : text(characters) {}

    const char* c_str() const { return text.c_str(); }

    /// The one string value that all literals of this text share.
    const ZizoValue& literal();

    /// The struct type of this name; a score error if there is none.
    const StructType& lookupStructType() const;
    StructType& installStructType();

    const LiveString text;

private:
    friend class SymbolTable;

    ZizoValue _literal;
    std::optional<StructType> _structType;
    Symbol _global;   // whose name is null until the global is declared
    int _local = -1;  // the innermost local of this name, perhaps a caller's
};

/// The string table, the global variables and the stack of local ones. A symbol keeps its address
/// until its scope closes.
class SymbolTable {
    /// Where on the stack of locals the running function and the innermost scope begin.
    struct Bounds {
        int function = 0;
        int scope = 0;
        bool global = true;
    };

public:
    /// Keeps a scope open. One that starts a function hides the locals of the callers.
    class Scope {
    public:
        enum Kind { kBlock, kFunction };

        Scope(SymbolTable& table, Kind kind) : _table(table), _outer(table._bounds)
        {
            const int top = table._localCount;
            table._bounds = {kind == kFunction ? top : _outer.function, top, false};
        }

        ~Scope()
        {
            _table.closeLocals(_table._bounds.scope);
            _table._bounds = _outer;
        }

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SymbolTable& _table;
        const Bounds _outer;
    };

    /// Interns a text, as far as its first NUL.
    Name& strsave(std::string_view text);

    /// The name under which a method is kept among the globals. No score can spell it.
    Name& methodNameFromStructAndFunction(const Name& method, const Name& structName);

    bool atGlobalScope() const { return _bounds.global; }

    /// The innermost visible symbol of a name, or null.
    Symbol* lookupSymbol(Name& name) const
    {
        if (name._local >= _bounds.function)
            return &_locals[name._local]->symbol;
        return global(name);
    }

    /// The global of a name, or null where there is none yet.
    static Symbol* global(Name& name) { return name._global.name ? &name._global : nullptr; }

    /// Where the global of a name is kept, before it is declared as well as after.
    static Symbol& globalSlot(Name& name) { return name._global; }

    bool isInCurrentScope(const Name& name) const
    {
        return atGlobalScope() ? name._global.name != nullptr : name._local >= _bounds.scope;
    }

    /// A new, void symbol in the global or the current scope, which must not have one of that name.
    Symbol& installSymbol(Name& name, bool global)
    {
        if (global || atGlobalScope()) {
            name._global.name = &name;
            return name._global;
        }
        return installLocal(name);
    }

    /// What installSymbol() does away from the global scope.
    Symbol& installLocal(Name& name)
    {
        if (_localCount == _localsMade) [[unlikely]]
            makeLocal();
        Local& local = *_locals[_localCount];
        local.symbol.name = &name;
        local.hidden = std::exchange(name._local, _localCount++);
        return local.symbol;
    }

    /// The number of locals, those of the callers included.
    int localCount() const { return _localCount; }

    /// Closes the innermost locals, the last first, until `count` are left.
    void closeLocals(int count)
    {
        while (_localCount > count)
            popLocal();
    }

    Symbol& lookupOrAutodeclare(Name& name, bool inFunctionCall)
    {
        Symbol* symbol = lookupSymbol(name);
        return symbol ? *symbol : installSymbol(name, !inFunctionCall);
    }

private:
    struct Local {
        Symbol symbol;
        int hidden = -1;  // the local that the name meant before
    };

    void makeLocal()
    {
        _locals.push_back(std::make_unique<Local>());
        _localsMade = static_cast<int>(_locals.size());
    }

    void popLocal()
    {
        Local& local = *_locals[--_localCount];
        local.symbol.name->_local = local.hidden;
        local.symbol.value = {};
    }

    std::unordered_map<std::string_view, std::unique_ptr<Name>> _names;
    std::vector<std::unique_ptr<Local>> _locals;  // those past the count wait to be used again
    int _localCount = 0;
    int _localsMade = 0;  // the size of _locals, kept where a check need not work it out
    Bounds _bounds;
};

/// A function's name as the score wrote it.
std::string_view nameFromMangledName(std::string_view name);

}  // namespace vornic
