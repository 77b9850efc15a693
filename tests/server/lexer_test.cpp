/*
 * Checks the SQL lexer and splicer: tokens keep their source offsets and kinds, string bodies
 * decode their escapes, unterminated texts raise server::Error, and edits apply by position.
 */
#include "server/lexer.h"
#include "server/server.h"

#include <gtest/gtest.h>

namespace {

using server::TokenKind;

TEST(LexerTest, TokensKeepPositionsAndKinds) {
    const QString sql = "SELECT \"DBA\".\"t\".a,'it''s' FROM x WHERE b BETWEEN'V247' AND ? -- note\n/* c */ <> 1.5";
    const QList<server::Token> t = server::tokenize(sql);
    QStringList texts;
    for (const server::Token& k : t) {
        texts << k.text;
        // Each token's pos and len cut exactly its text out of the source, so a token can be
        // replaced by its offsets.
        EXPECT_EQ(sql.mid(k.pos, k.len), k.text);
    }
    // The line comment and the block comment give no tokens, and BETWEEN'V247' splits into two
    // tokens with no blank between them.
    EXPECT_EQ(texts, QStringList({"SELECT", "\"DBA\"", ".", "\"t\"", ".", "a", ",", "'it''s'", "FROM", "x",
                                  "WHERE", "b", "BETWEEN", "'V247'", "AND", "?", "<>", "1.5"}));
    EXPECT_EQ(t[1].kind, TokenKind::QuotedIdentifier);
    EXPECT_EQ(t[1].value(), "DBA");
    EXPECT_EQ(t[7].value(), "it's");
    // Index 15 is the ?, counting each dot and comma as a token of its own.
    EXPECT_EQ(t[15].kind, TokenKind::Parameter);
    EXPECT_TRUE(t[0].is("select"));
}

TEST(LexerTest, StringEscapes) {
    const struct { const char* body; const char* value; } cases[] = {
        {R"(c:\tavix\db\data\post.dat)", R"(c:\tavix\db\data\post.dat)"},  // other backslashes stay
        {R"(a\nb)", "a\nb"},
        {R"(a\\nb)", R"(a\nb)"},
        {R"(\x41\x4a)", "AJ"},
        {"o''k", "o'k"},
        {"한글", "한글"},
    };
    for (const auto& c : cases) EXPECT_EQ(server::decodeStringLiteral(QString::fromUtf8(c.body)), QString::fromUtf8(c.value)) << c.body;
}

TEST(LexerTest, UnterminatedTextsFail) {
    for (const char* sql : {"select 'abc", "select \"abc", "select 1 /* x"})
        EXPECT_THROW(server::tokenize(sql), server::Error) << sql;
}

TEST(LexerTest, SplicerAppliesEditsInPositionOrder) {
    const QString sql = "update DBA.t set a = 1";
    const QList<server::Token> t = server::tokenize(sql);
    server::Splicer s(sql);
    s.replace(t[5], "b");
    // Both edits name offsets in the unchanged source, so this cut of "DBA." (from 7 for 4
    // characters) lands right though it is added after the edit at a later position.
    s.replace(t[1].pos, t[3].pos - t[1].pos, QString());
    EXPECT_EQ(s.result(), "update t set b = 1");
}

}  // namespace
