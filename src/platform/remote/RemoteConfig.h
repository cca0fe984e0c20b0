#pragma once
// The remote-configuration client: registered keys with defaults, a fetch over HTTP(S) with a
// cache expiry, activation of the fetched values, typed reads and fetch information.
//
// The request runs on a worker thread (libcurl) with connect and total timeouts and a body
// limit; its result reaches the main loop through the poster given in Options (the engine's
// post queue), where it is applied and the caller's completion runs. All other calls are made
// on the main loop. A fetched body is accepted or rejected whole against the registered keys:
// wrong types, numbers out of range, oversize texts, invalid UTF-8, bad JSON, HTTP errors and
// timeouts change nothing and are logged with "RemoteConfig::". Accepted values persist in a
// file (temporary file, fsync, rename) and are the active values of the next run. Destroying
// the client cancels a request in flight and returns at once.
//
// The body is one JSON object of key to value, e.g. {"OpenAd": false, "AdDelay": 90}; keys
// that are not registered are ignored, registered keys that are missing read their defaults.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace ew::remote {

using Value = std::variant<bool, double, std::string>;

// A key, its type (that of the default) and its limits.
struct KeySpec {
    std::string key;
    Value defaultValue;
    double min = -1e15;  // numbers
    double max = 1e15;
    bool integer = false;          // numbers: whole only
    std::size_t maxLength = 4096;  // texts, in bytes
};

// A value as the service hands it out: stored as text, read as any type.
class ConfigValue {
  public:
    enum class Source { Static, Default, Remote };

    ConfigValue() = default;
    ConfigValue(std::string text, Source source) : text_(std::move(text)), source_(source) {}

    const std::string& StringValue() const { return text_; }
    bool BooleanValue() const;   // "true" or "1" (any case) is true
    double DoubleValue() const;  // 0 when the text is no number
    Source source() const { return source_; }

  private:
    std::string text_;
    Source source_ = Source::Static;
};

enum class FetchStatus { NoFetchYet, Success, Failure, Pending };
enum class FailureReason { None, Error, Throttled };
enum class TaskOutcome { Completed, Faulted, Canceled };

struct FetchInfo {
    FetchStatus lastFetchStatus = FetchStatus::NoFetchYet;
    FailureReason lastFetchFailureReason = FailureReason::None;
    std::int64_t fetchTime = 0;         // UTC seconds of the last successful fetch; 0: none
    std::int64_t throttledEndTime = 0;  // UTC seconds; meaningful after a throttled fetch
};

struct Options {
    std::string url;                  // http or https; empty: no request, fetches fail
    std::filesystem::path cacheFile;  // empty: nothing persists
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    std::size_t maxBodyBytes = 64 * 1024;
    // Runs a function on the main loop later (the engine's post). Empty: completions wait for
    // poll().
    std::function<void(std::function<void()>)> post;
};

// Whether a text is an address the client may fetch: http:// or https:// with a host.
bool isFetchableUrl(std::string_view url);

// Checks a body against the keys; on success the values by key (as text), else the reason.
struct Parsed {
    std::map<std::string, std::string> values;
    std::string error;  // empty when accepted
};
Parsed parseBody(std::string_view body, const std::vector<KeySpec>& keys);
bool isValidUtf8(std::string_view text);
std::string valueText(const Value& v);

class RemoteConfig {
  public:
    explicit RemoteConfig(Options options);
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    // Registers the keys; values persisted by an earlier run become the active values.
    void SetDefaults(std::vector<KeySpec> keys);
    // Fetches unless the last successful fetch is younger than the expiry; onDone runs on the
    // main loop when the fetch has ended, whatever its outcome.
    void FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> onDone);
    // Makes the last fetched values the active ones, as one snapshot. False when there was
    // nothing new.
    bool ActivateAsync();
    ConfigValue GetValue(std::string_view key) const;
    const FetchInfo& Info() const { return info_; }

    // Runs completions waiting for the main loop when Options::post is empty.
    void poll();
    // Requests sent over the network so far (cache hits send none).
    int requestsSent() const { return requestsSent_; }
    bool fetchInFlight() const { return worker_.joinable() && !workerDone_->load(); }

  private:
    struct Result;
    struct CancelState;
    using Snapshot = std::map<std::string, std::string>;

    void finish(const Result& result, std::function<void(TaskOutcome)> onDone);
    void deliver(std::function<void()> fn);
    void loadCache();
    void stopWorker();

    Options options_;
    std::vector<KeySpec> keys_;
    std::shared_ptr<const Snapshot> active_;
    std::shared_ptr<const Snapshot> fetched_;  // accepted and not yet activated
    FetchInfo info_;
    int requestsSent_ = 0;
    std::thread worker_;
    std::shared_ptr<CancelState> cancel_;
    std::shared_ptr<std::atomic<bool>> workerDone_;
    std::shared_ptr<bool> alive_;
    std::shared_ptr<std::mutex> deliverMutex_;  // the worker delivers only under it
    std::mutex pollMutex_;
    std::vector<std::function<void()>> waiting_;  // guarded by pollMutex_
};

}  // namespace ew::remote
