// The grammar of Zizo. A statement of the main score runs as soon as it is reduced, so scores can
// observe when the parser looks ahead. They also rely on every conflict being resolved by a
// shift: `%` (which has no precedence) and an assignment take all the arithmetic that follows, and
// an `else` belongs to the nearest `if`.

%require "3.6"
%language "c++"
%define api.namespace {vornic}
%define api.parser.class {Grammar}
%define api.token.constructor
%define api.value.type variant
%define api.value.automove
%define parse.error verbose
%expect 56

%locations
%define api.location.type {Nowhere}

%parse-param {Scanner& scanner} {ParseState& state}

%code requires {
#include "zizo/ParseState.h"

namespace vornic {
class Scanner;

/// Lines are kept in scorePosition. Locations are on only for their hook before each reduction.
struct Nowhere {};
}
}

%code {
#include "zizo/Scanner.h"
#include "zizo/calls.h"
#include "zizo/expressions.h"

namespace vornic {
namespace {

using enum OpKind;

constexpr int kStackSize = 200, kMaxDeclaredNames = 200;

void checkStack(std::ptrdiff_t entries)
{
    if (entries >= kStackSize)
        mm_yyerror("memory exhausted");
}

template <class Item>
std::vector<Item> append(std::vector<Item> items, Item item)
{
    items.push_back(std::move(item));
    return items;
}

/// A statement that has run already is null.
Statements appendPending(Statements statements, StatementPtr statement)
{
    if (statement)
        statements.push_back(std::move(statement));
    return statements;
}

StructBody merge(StructBody body, StructBody more)
{
    std::ranges::move(more.members, std::back_inserter(body.members));
    std::ranges::move(more.methods, std::back_inserter(body.methods));
    return body;
}

ExpressionPtr argumentVariable()
{
    zizo_warn("Argument variables not supported");
    return makeConstant({});
}

}  // namespace

void Grammar::error(const Nowhere&, const std::string& text)
{
    mm_yyerror(text.c_str());
}

}  // namespace vornic

// This skeleton's stack has no limit of its own. Every push is followed by a scan or a reduction.
#define yylex() (checkStack(yystack_.size()), scanner.next())
#define YYLLOC_DEFAULT(current, parts, count) ((void)(parts), checkStack(yystack_.size()))
}

// A syntax error lists the expected tokens in this order.
%token END 0 "$end"
%left TOK_OR
%left TOK_AND
%left TOK_EQU
%precedence TOK_NOT
%left '+' '-'
%left '*' '/'
%left TOK_POW
%precedence NEGATION
%token TOK_UNEQU TOK_LESSEQU TOK_GTREQU
%token TOK_PLUSEQU TOK_MINUSEQU TOK_MULEQU TOK_DIVEQU TOK_PLUSPLUS TOK_MINUSMINUS
%token TOK_STRUCT_DECL TOK_FLOAT_DECL TOK_STRING_DECL TOK_HANDLE_DECL TOK_LIST_DECL TOK_MAP_DECL
%token TOK_MFUNC_DECL TOK_METHOD
%token TOK_IF TOK_ELSE TOK_FOR TOK_WHILE TOK_RETURN TOK_TRUE TOK_FALSE TOK_ARG_QUERY TOK_ARG
%token <Name*> TOK_IDENT TOK_STRING
%token <double> TOK_NUM

%type <Name*> id structname funcname methodname header
%type <std::vector<Name*>> idl
%type <ZizoDataType> type
%type <ExpressionPtr> rstmt obj func expblk bexp exp
%type <Expressions> fexpl expl
%type <StatementPtr> stmt bstml ret decl structdecl structinit structdef funcdef methoddef
%type <Statements> stml fstml fblock
%type <StructBody> mbr mbrl
%type <ZizoFunction::Parameter> arg
%type <std::vector<ZizoFunction::Parameter>> argl fargl

%%

// Naming the end here keeps a stray token from being reported as "expecting $end".
prg
    : END       { YYACCEPT; }
    | stml END  { vornic_debug("cleanup", "yy_init = %d", 1); YYACCEPT; }
    ;

stml
    : stmt           { $$ = appendPending({}, $1); }
    | stmt ';'       { $$ = appendPending({}, $1); }
    | stml stmt      { $$ = appendPending($1, $2); }
    | stml stmt ';'  { $$ = appendPending($1, $2); }
    ;

stmt
    : rstmt       { $$ = state.go(makeEvaluation($1)); }
    | decl        { $$ = state.go($1); }
    | structdecl  { $$ = state.go($1); }
    | structinit  { $$ = state.go($1); }
    | TOK_IF level bexp stmt
                  { state.close(); $$ = state.go(makeIf($3, $4)); }
    | TOK_IF level bexp stmt TOK_ELSE stmt
                  { state.close(); $$ = state.go(makeIf($3, $4, $6)); }
    | TOK_WHILE level bexp stmt
                  { state.close(); $$ = state.go(makeLoop(nullptr, $3, nullptr, $4)); }
    | TOK_FOR forlevel '(' stmt ';' { state.startDone(); } bexp ';' stmt ')' stmt
                  { state.close(); $$ = state.go(makeLoop($4, $7, $9, $11)); }
    | bstml       { $$ = state.go($1); }
    | funcdef     { $$ = state.go($1); }
    | ret         { $$ = $1; }
    | structdef   { $$ = state.go($1); }
    ;

level
    : %empty  { state.open(); }
    ;

forlevel
    : %empty  { state.openFor(); }
    ;

bstml
    : '{' { state.openBlock(); } stml '}'  { $$ = makeBlock($3, state.closeBlock()); }
    | '{' '}'                              { $$ = makeBlock({}, false); }
    ;

ret
    : TOK_RETURN exp      { $$ = state.returnStatement($2); }
    | TOK_RETURN exp ';'  { $$ = state.returnStatement($2); }
    ;

// The types that need no further name and that a function may return.
type
    : TOK_FLOAT_DECL   { $$ = ZizoFloatType; }
    | TOK_STRING_DECL  { $$ = ZizoStringType; }
    | TOK_HANDLE_DECL  { $$ = ZizoHandleType; }
    | TOK_LIST_DECL    { $$ = ZizoListType; }
    | TOK_MAP_DECL     { $$ = ZizoMapType; }
    ;

decl
    : type idl            { $$ = makeDecl(state.declaring($2), $1); }
    | TOK_MFUNC_DECL idl  { $$ = makeDecl(state.declaring($2), ZizoFunctionType); }
    ;

obj
    : id               { $$ = state.bindLater(makeLoadSym($1)); }
    | obj '.' id       { $$ = makeMemberAccess($1, $3); }
    | obj '[' exp ']'  { $$ = makeSubscriptRead($1, $3); }
    ;

func
    : id               { $$ = state.bindLater(makeLoadFuncSym($1)); }
    | obj '.' id       { $$ = makeMemberAccess($1, $3); }
    | obj '[' exp ']'  { $$ = makeSubscriptRead($1, $3); }
    ;

expblk
    : '{' level expl '}'  { state.close(); $$ = makeList($3); }
    ;

fexpl
    : bexp            { $$ = append({}, $1); }
    | fexpl ',' bexp  { $$ = append($1, $3); }
    ;

rstmt
    : id '=' exp               { $$ = state.assignment($1, $3); }
    | id TOK_PLUSEQU exp       { $$ = state.bindLater(makeOpAssign(kPlus, $1, $3)); }
    | id TOK_MINUSEQU exp      { $$ = state.bindLater(makeOpAssign(kMinus, $1, $3)); }
    | id TOK_MULEQU exp        { $$ = state.bindLater(makeOpAssign(kMul, $1, $3)); }
    | id TOK_DIVEQU exp        { $$ = state.bindLater(makeOpAssign(kDiv, $1, $3)); }
    | TOK_PLUSPLUS id          { $$ = state.bindLater(makeOpAssign(kPlusPlus, $2, makeConstant(1.0))); }
    | TOK_MINUSMINUS id        { $$ = state.bindLater(makeOpAssign(kMinusMinus, $2, makeConstant(1.0))); }
    | func '(' fexpl ')'       { $$ = makeCall($1, $3, state.inFunction()); }
    | func '(' ')'             { $$ = makeCall($1, {}, state.inFunction()); }
    | obj '[' exp ']' '=' exp  { $$ = makeSubscriptWrite($1, $3, $6); }
    | obj '.' id '=' exp       { $$ = makeStore(makeMemberAccess($1, $3), $5); }
    ;

idl
    : id  { $$ = {$1}; }
    | idl ',' id
          {
              $$ = append($1, $3);
              if ($$.size() > kMaxDeclaredNames)
                  zizo_die("a declaration can name at most %d variables", kMaxDeclaredNames);
          }
    ;

id
    : TOK_IDENT  { $$ = $1; }
    ;

expl
    : exp           { $$ = append({}, $1); }
    | expl ',' exp  { $$ = append($1, $3); }
    ;

bexp
    : exp                  { $$ = $1; }
    | TOK_NOT bexp         { $$ = makeNot($2); }
    | bexp TOK_AND level bexp  { state.close(); $$ = makeAnd($1, $4); }
    | bexp TOK_OR level bexp   { state.close(); $$ = makeOr($1, $4); }
    | bexp TOK_EQU bexp    { $$ = state.bindLater(makeOp(kEqual, $1, $3)); }
    | exp TOK_UNEQU exp    { $$ = state.bindLater(makeOp(kNotEqual, $1, $3)); }
    | exp '<' exp          { $$ = state.bindLater(makeOp(kLess, $1, $3)); }
    | exp '>' exp          { $$ = state.bindLater(makeOp(kGreater, $1, $3)); }
    | exp TOK_LESSEQU exp  { $$ = state.bindLater(makeOp(kLessEqual, $1, $3)); }
    | exp TOK_GTREQU exp   { $$ = state.bindLater(makeOp(kGreaterEqual, $1, $3)); }
    ;

exp
    : rstmt                   { $$ = $1; }
    | exp TOK_POW exp         { $$ = state.bindLater(makeOp(kPow, $1, $3)); }
    | exp '*' exp             { $$ = state.bindLater(makeOp(kMul, $1, $3)); }
    | exp '/' exp             { $$ = state.bindLater(makeOp(kDiv, $1, $3)); }
    | exp '+' exp             { $$ = state.bindLater(makeOp(kPlus, $1, $3)); }
    | exp '-' exp             { $$ = state.bindLater(makeOp(kMinus, $1, $3)); }
    | exp '%' exp             { $$ = state.bindLater(makeOp(kMod, $1, $3)); }
    | '(' bexp ')'            { $$ = $2; }
    | TOK_STRING              { $$ = makeConstant($1->literal()); }
    | TOK_NUM                 { $$ = makeConstant($1); }
    | obj                     { $$ = $1; }
    | expblk                  { $$ = $1; }
    | '{' '}'                 { $$ = makeList({}); }
    | TOK_ARG_QUERY           { $$ = argumentVariable(); }
    | TOK_ARG                 { $$ = argumentVariable(); }
    | TOK_TRUE                { $$ = makeConstant(1.0); }
    | TOK_FALSE               { $$ = makeConstant(0.0); }
    | '-' exp %prec NEGATION  { $$ = state.bindLater(makeOp(kNeg, $2, makeConstant(0.0))); }
    ;

mbr
    : type id               { $$.members.push_back({$2, $1}); }
    | TOK_MFUNC_DECL id     { $$.members.push_back({$2, ZizoFunctionType}); }
    | structname id         { $$.members.push_back({$2, ZizoStructType, $1}); }
    | TOK_METHOD methoddef  { $$.methods.push_back($2); }
    ;

mbrl
    : mbr           { $$ = $1; }
    | mbrl ',' mbr  { $$ = merge($1, $3); }
    ;

structname
    : TOK_STRUCT_DECL id  { $$ = state.noteStruct($2); }
    ;

structdef
    : structname '{' mbrl '}'  { $$ = state.endStruct($1, $3); }
    ;

structdecl
    : TOK_STRUCT_DECL id idl  { $$ = makeStructDecl(state.declaring($3), $2); }
    ;

structinit
    : TOK_STRUCT_DECL id idl '=' expblk
          {
              std::vector<Name*> names = $3;
              if (names.size() > 1)
                  zizo_die("Only one struct variable can be initialized at a time");
              $$ = makeStructDecl(state.declaring(std::move(names)), $2, $5);
          }
    ;

// The result type is written for the reader; nothing checks it.
header
    : type id                { $$ = $2; }
    | TOK_STRUCT_DECL id id  { $$ = $3; }
    ;

funcname
    : header  { $$ = state.beginFunction($1); }
    ;

methodname
    : header  { $$ = state.beginMethod($1); }
    ;

arg
    : type id                { $$ = {{$2, $1}}; }
    | TOK_STRUCT_DECL id id  { $$ = {{$3, ZizoStructType, $2}}; }
    | TOK_MFUNC_DECL id      { $$ = {{$2, ZizoFunctionType}}; }
    ;

argl
    : arg           { $$ = {$1}; }
    | argl ',' arg  { $$ = append($1, $3); }
    ;

fargl
    : '(' argl ')'  { $$ = $2; }
    | '(' ')'       {}
    ;

fstml
    : stml ret  { $$ = append($1, $2); }
    | ret       { $$ = append({}, $1); }
    ;

fblock
    : '{' fstml '}'  { $$ = $2; }
    ;

funcdef
    : funcname fargl fblock  { $$ = state.endFunction($1, $2, $3); }
    ;

methoddef
    : methodname fargl fblock  { $$ = state.endFunction($1, $2, $3); }
    ;
