/* The configuration file: statements `key = value`, each stored in the Config as it is read. */

%define api.prefix {conf}
%define api.pure full
%define api.token.prefix {CONF_}
%define api.value.type {vornic::ConfigToken}
%define parse.trace
%param {vornic::ConfigScanner& scanner}
%parse-param {vornic::Config& config}
%expect 0

%code requires {
#include <string_view>

namespace vornic {

class Config;
class ConfigScanner;

struct ConfigToken {
    double number = 0;
    std::string_view text;
};

}  // namespace vornic
}

%code {
#include "base/Config.h"
#include "base/ConfigScanner.h"

#include <cmath>

#define YYMAXDEPTH 200

static int conflex(CONFSTYPE* value, vornic::ConfigScanner& scanner)
{
    return scanner.next(*value);
}

static void conferror(vornic::ConfigScanner& scanner, vornic::Config&, const char* complaint)
{
    scanner.report(complaint);
}
}

%token <text> KEY STRING
%token <number> NUMBER
%token TRUE FALSE
%token END 0
%nterm <number> expression

%left '+' '-'
%left '*' '/'
%precedence NEGATION
%right '^'

%%

file
    : %empty
    | file statement
    | file statement ';'
    ;

statement
    : KEY '=' expression    { config.setValue(std::string($1), $3); }
    | KEY '=' STRING        { config.setValue(std::string($1), std::string($3)); }
    | KEY '=' TRUE          { config.setValue(std::string($1), true); }
    | KEY '=' FALSE         { config.setValue(std::string($1), false); }
    | KEY '=' KEY           { std::fputs("Config: Strings must be quoted.\n", stderr); }
    ;

expression
    : NUMBER
    | expression '+' expression         { $$ = $1 + $3; }
    | expression '-' expression         { $$ = $1 - $3; }
    | expression '*' expression         { $$ = $1 * $3; }
    | expression '/' expression         { $$ = $1 / $3; }
    | expression '^' expression         { $$ = std::pow($1, $3); }
    | '-' expression %prec NEGATION     { $$ = -$2; }
    ;
