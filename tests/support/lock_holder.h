// Another program holding the database's write lock: taken on a thread of its own, held for
// `hold`, then committed. With `writes` it also writes a row, as a program in the middle of its
// work does.
#pragma once

#include <QString>
#include <chrono>
#include <future>
#include <sqlite3.h>
#include <thread>

namespace testing_support {

class LockHolder {
public:
    LockHolder(const QString& file, std::chrono::milliseconds hold, bool writes = false) {
        std::promise<bool> taken;
        auto isTaken = taken.get_future();
        std::shared_future<void> released = release_.get_future().share();
        thread_ = std::thread([file, hold, writes, released, p = std::move(taken)]() mutable {
            sqlite3* db = nullptr;
            sqlite3_open(file.toUtf8().constData(), &db);
            sqlite3_busy_timeout(db, 10000);
            bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (ok && writes)
                ok = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS holder_rows(x); INSERT INTO holder_rows VALUES (1)",
                                  nullptr, nullptr, nullptr) == SQLITE_OK;
            p.set_value(ok);
            released.wait_for(hold);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        ok_ = isTaken.get();
    }
    ~LockHolder() { thread_.join(); }
    bool ok() const { return ok_; }
    // Ends the hold before its time: a test that waits for a program inside the hold.
    void release() {
        if (!releasedEarly_) release_.set_value();
        releasedEarly_ = true;
    }

private:
    std::promise<void> release_;
    bool releasedEarly_ = false;
    std::thread thread_;
    bool ok_ = false;
};

}  // namespace testing_support
