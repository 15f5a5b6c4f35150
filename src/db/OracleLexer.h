#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

// The tokenizer of the Oracle dialect translator (OracleTranslator). Internal to src/db.
namespace db::oracle {

enum class TokenKind : uint8_t {
    Word,       // identifier or keyword; `text` is upper case
    QuotedName, // "Número Ordem"; `text` is the content
    String,     // 'text' (also N'..', q'[..]'); `text` is the content, quotes undone
    Number,     // 12, 1.5, .5, 1e3; `text` as written
    Bind,       // :NAME or :1; `text` is the name without ':'
    Operator,   // || <= >= <> != ^= := => = < > + - * / @
    LeftParen,
    RightParen,
    Comma,
    Semicolon,
    Dot,
    End, // one past the last token
};

struct Token {
    TokenKind kind = TokenKind::End;
    qsizetype pos = 0; // where the token starts in the statement
    QString text;

    bool is(TokenKind k) const { return kind == k; }
    bool isWord(QStringView upper) const { return kind == TokenKind::Word && text == upper; }
    bool isOp(QStringView op) const { return kind == TokenKind::Operator && text == op; }
};

// Splits a statement into tokens, dropping white space and comments (hints included). The
// last token is always End. Unterminated strings, quoted names and comments, and characters
// that are not part of the language, raise TranslationError.
std::vector<Token> tokenize(QStringView sql);

} // namespace db::oracle
