// Control flow, declarations and definitions.
#pragma once

#include "zizo/Node.h"

namespace vornic {

/// An assignment or a call, whose value is dropped.
StatementPtr makeEvaluation(ExpressionPtr expression);

StatementPtr makeSeq(Statements statements);

/// A sequence with a scope of its own, where anything in it could tell: a declaration, or an
/// assignment that `mayDeclare` a local, as one in a function may where the name has no variable
/// yet. Outside functions an assignment declares a global, and needs none.
StatementPtr makeBlock(Statements statements, bool mayDeclare);

StatementPtr makeIf(ExpressionPtr condition, StatementPtr then, StatementPtr otherwise = nullptr);

/// A `while` loop has neither `start` nor `step`.
StatementPtr makeLoop(StatementPtr start, ExpressionPtr condition, StatementPtr step,
                      StatementPtr body);

StatementPtr makeRet(ExpressionPtr value);

/// The expression of a statement that is a `return` alone, or else null.
const Expression* returnedAlone(const Statement& statement);

StatementPtr makeDecl(std::vector<Name*> names, ZizoDataType type);
StatementPtr makeStructDecl(std::vector<Name*> names, Name* structName,
                            ExpressionPtr initializer = nullptr);

/// A method's `name` is the one from methodNameFromStructAndFunction().
StatementPtr makeFuncDef(Name* name, Ref<ZizoFunction> function);

/// What stands between the braces of a struct definition.
struct StructBody {
    std::vector<MemberInfo> members;
    Statements methods;
};

StatementPtr makeStructDef(Name* name, StructBody body);

/// Declares a variable, still void, in the current scope. If the scope has one of that name
/// already, it warns and returns null. A warning enters `line` first, unless it is kNoLine.
Symbol* declareVariable(SymbolTable& symbols, Name& name, int line = Node::kNoLine);

}  // namespace vornic
