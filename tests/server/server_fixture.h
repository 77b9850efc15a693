// A fresh database of the embedded server per test, with a connection on it.
#pragma once

#include "server/server.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testing_support {

inline constexpr const char* kTestPassword = "test-pw-1";

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = drive.root() + QStringLiteral("/test.db");
        // The password hash is slow on purpose: make one empty database per run and copy it.
        static QTemporaryDir templateDir;
        static const QString templateFile = [] {
            const QString f = templateDir.path() + QStringLiteral("/template.db");
            server::createDatabase(f, QString::fromLatin1(kTestPassword));
            return f;
        }();
        ASSERT_TRUE(QFile::copy(templateFile, file));
        conn = connect();
    }

    std::unique_ptr<server::Connection> connect(const QString& app = QStringLiteral("test")) {
        return server::Connection::connect(file, QStringLiteral("dba"), QString::fromLatin1(kTestPassword), app);
    }

    server::Result exec(const QString& sql, const QVariantList& params = {}) {
        return conn->execute(sql, params);
    }
    // Runs a statement that must fail; returns the server's message.
    QString refused(const QString& sql, const QVariantList& params = {}) {
        try {
            conn->execute(sql, params);
        } catch (const server::Error& e) {
            return e.message();
        }
        ADD_FAILURE() << "statement was accepted: " << sql.toStdString();
        return {};
    }
    // Rows as text, one row a line, fields separated by '|' (NULL shows as "<null>").
    QStringList rows(const QString& sql, const QVariantList& params = {}) {
        QStringList out;
        for (const QVariantList& r : exec(sql, params).rows) {
            QStringList f;
            for (const QVariant& v : r) f << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << f.join('|');
        }
        return out;
    }
    QString one(const QString& sql, const QVariantList& params = {}) {
        const QStringList r = rows(sql, params);
        return r.isEmpty() ? QStringLiteral("<no row>") : r.first();
    }

    // The first value SQLite itself gives for `sql` on the file, read past the server (PRAGMA
    // integrity_check: "ok" for a sound file).
    QString fileAnswer(const char* sql) const {
        sqlite3* db = nullptr;
        QString out = QStringLiteral("<no answer>");
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }

    TempDrive drive;
    QString file;
    std::unique_ptr<server::Connection> conn;
};

}  // namespace testing_support
