#pragma once

// A bare SQLite connection for looking at (or spoiling) a settings file behind the store's back.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ew::test {

class RawDb {
  public:
    explicit RawDb(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db_);
        }
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (message != nullptr ? message : "?");
        }
        sqlite3_free(message);
    }

    // Every row, its columns joined with '|'.
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return out;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                if (i > 0) {
                    row += '|';
                }
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row += text != nullptr ? text : "NULL";
            }
            out.push_back(row);
        }
        sqlite3_finalize(statement);
        return out;
    }

  private:
    sqlite3* db_ = nullptr;
};

// Transactions committed in the write-ahead log of `file` since its last reset: the frames of
// the log's current generation that end a commit. A checkpoint (flush) resets the count.
inline int walCommits(const std::filesystem::path& file) {
    std::ifstream in(file.string() + "-wal", std::ios::binary);
    const std::string wal{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at + 2])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(wal[at + 3]));
    };
    constexpr std::size_t kHeader = 32;
    constexpr std::size_t kFrameHeader = 24;
    if (wal.size() < kHeader) {
        return 0;
    }
    const std::size_t pageSize = be32(8);
    const std::uint32_t salt1 = be32(16);
    const std::uint32_t salt2 = be32(20);
    int commits = 0;
    for (std::size_t at = kHeader; at + kFrameHeader + pageSize <= wal.size();
         at += kFrameHeader + pageSize) {
        if (be32(at + 8) != salt1 || be32(at + 12) != salt2) {
            break;  // left over from an earlier generation
        }
        if (be32(at + 4) != 0) {
            ++commits;
        }
    }
    return commits;
}

}  // namespace ew::test
