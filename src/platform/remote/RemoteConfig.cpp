/*
 * Fetches a JSON object of settings over HTTP, checks it against a list of known keys and serves
 * the values as text, falling back to each key's default. FetchAsync decides on the calling thread
 * whether a request is needed; a worker thread then downloads, checks and saves the body, and
 * hands the outcome through deliver to finish. Accepted values wait in fetched_ until
 * ActivateAsync makes them the active ones that GetValue reads. SetDefaults has to come first,
 * because the saved file and a fetched body are both checked against its keys. The destructor
 * cancels and joins the worker.
 */
#include "platform/remote/RemoteConfig.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>

#include "platform/services/Clock.h"
#include "platform/services/Log.h"

namespace ew::remote {

namespace {

using nlohmann::json;

// Wait after an HTTP 429 whose Retry-After is absent or not a number of seconds.
constexpr long kDefaultThrottleSeconds = 60;
constexpr int kWorkerNice = 10;
// Caps what a server can ask for: a Retry-After of 100000 seconds is cut to 86400.
constexpr long kMaxThrottleSeconds = 24 * 3600;

void logLine(std::string_view message) {
    Log::info("RemoteConfig::" + std::string(message));
}

// Shortest decimal text that reads back as the same double, whatever the locale: 0.1 gives "0.1"
// and 3.0 gives "3". Cached numbers depend on this, as they are parsed again from the text.
std::string numberText(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// libcurl, with the two dozen libraries it pulls in, is opened by the first request on the
// fetching thread: most runs fetch nothing, and linking it cost every start tens of
// milliseconds and 5 MB resident.
struct Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAdd = nullptr;
    decltype(&curl_multi_remove_handle) multiRemove = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    std::string error;  // why it could not be opened; empty when it was
};

// The function-local static runs the loading once, even when threads race for it. A failure is
// kept too: later calls get the same error text and do not try to open the library again.
const Curl& curl() {
    static const Curl api = [] {
        Curl c;
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char* why = ::dlerror();
            c.error = std::string("cannot load libcurl: ") + (why != nullptr ? why : "");
            return c;
        }
        // Stays false once one symbol is missing, so a partly bound table is reported as an error
        // before anything is called through it.
        bool all = true;
        const auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            all = all && fn != nullptr;
        };
        bind(c.globalInit, "curl_global_init");
        bind(c.easyInit, "curl_easy_init");
        bind(c.easySetopt, "curl_easy_setopt");
        bind(c.easyGetinfo, "curl_easy_getinfo");
        bind(c.easyStrerror, "curl_easy_strerror");
        bind(c.easyCleanup, "curl_easy_cleanup");
        bind(c.multiInit, "curl_multi_init");
        bind(c.multiAdd, "curl_multi_add_handle");
        bind(c.multiRemove, "curl_multi_remove_handle");
        bind(c.multiPerform, "curl_multi_perform");
        bind(c.multiInfoRead, "curl_multi_info_read");
        bind(c.multiPoll, "curl_multi_poll");
        bind(c.multiWakeup, "curl_multi_wakeup");
        bind(c.multiCleanup, "curl_multi_cleanup");
        if (!all) {
            c.error = "the installed libcurl is too old";
            return c;
        }
        // Kept open for the rest of the run, as linking it did.
        c.globalInit(CURL_GLOBAL_DEFAULT);
        return c;
    }();
    return api;
}

// What httpGet brings back. Status is set only when the transfer itself succeeded, so error and
// canceled have to be looked at first.
struct Http {
    long status = 0;
    std::string body;
    std::string error;  // transport failure; empty when an HTTP answer came
    bool tooBig = false;
    bool canceled = false;
    // Seconds, already capped; -1 when the answer had no usable Retry-After.
    long retryAfter = -1;
};

// What the two curl callbacks write to. The pointers lead into httpGet's local result, which
// outlives the transfer.
struct Transfer {
    std::string* body;
    std::size_t limit;
    bool* tooBig;
    long* retryAfter;
};

// Called by curl for each piece of the body. A body of exactly limit bytes still passes; the piece
// that would go beyond it is dropped whole.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body->size() + n > t->limit) {
        *t->tooBig = true;
        return 0;  // aborts the transfer
    }
    t->body->append(data, n);
    return n;
}

// Called by curl once per header line, line end included. The name is compared in lower case,
// since header names ignore case. "Retry-After: 120" stores 120; the date form does not start with
// a digit, so it fails to parse and leaves -1.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    constexpr std::string_view kName = "retry-after:";
    if (line.size() > kName.size()) {
        std::string head(line.substr(0, kName.size()));
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (head == kName) {
            std::string_view v = line.substr(kName.size());
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
                v.remove_prefix(1);
            long seconds = -1;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
            if (ec == std::errc() && seconds >= 0)
                *t->retryAfter = std::min(seconds, kMaxThrottleSeconds);
        }
    }
    // Any other count would make curl abort the transfer, so lines of no interest are reported as
    // consumed too.
    return n;
}

// A request's cancel flag, and the transfer to wake when it is raised.
struct Cancel {
    std::atomic<bool> flag{false};
    std::mutex mutex;
    CURLM* multi = nullptr;  // guarded by mutex

    void raise() {
        std::lock_guard lock(mutex);
        // Raised before the wake-up, so the loop in httpGet finds it set when its poll returns. If
        // no transfer is attached yet, the flag alone is enough: the loop tests it before its
        // first perform.
        flag.store(true);
        if (multi != nullptr)
            curl().multiWakeup(multi);
    }
    // Given null before the handle is freed. The mutex makes raise either finish its wake-up first
    // or see the null.
    void attach(CURLM* m) {
        std::lock_guard lock(mutex);
        multi = m;
    }
};

// One GET on the calling thread, driven by the multi interface: the wait for the network sleeps
// until there is something to do, and a cancel wakes it, so it ends at once whatever the server
// does.
Http httpGet(const Options& o, Cancel& cancel) {
    Http r;
    const Curl& c = curl();
    if (!c.error.empty()) {
        r.error = c.error;
        return r;
    }
    CURL* easy = c.easyInit();
    CURLM* multi = c.multiInit();
    if (easy == nullptr || multi == nullptr) {
        r.error = "cannot start a request";
        if (easy != nullptr)
            c.easyCleanup(easy);
        if (multi != nullptr)
            c.multiCleanup(multi);
        return r;
    }
    // Must stay alive until the easy handle is removed, as curl holds its address through the two
    // data options below.
    Transfer t{&r.body, o.maxBodyBytes, &r.tooBig, &r.retryAfter};
    c.easySetopt(easy, CURLOPT_URL, o.url.c_str());
    c.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: a 301 comes back as its own status, which FetchAsync treats as a
    // failure.
    c.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    c.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    c.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    c.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
    c.easySetopt(easy, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
    // Keeps curl from using signals for its timeouts, which would not suit a thread that shares
    // the process with others.
    c.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Lets curl refuse a body by its announced length; onBody counts the bytes that really arrive,
    // for answers that announce none.
    c.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
    c.easySetopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    c.easySetopt(easy, CURLOPT_WRITEDATA, &t);
    c.easySetopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    c.easySetopt(easy, CURLOPT_HEADERDATA, &t);
    c.easySetopt(easy, CURLOPT_USERAGENT, "emberwing-remote-config/1");
    c.multiAdd(multi, easy);
    cancel.attach(multi);

    int running = 1;
    CURLcode result = CURLE_OK;
    bool done = false;
    // Each round tests for a cancel, lets curl do what it can without blocking, collects finished
    // transfers, then sleeps. The one-second limit on the sleep only bounds a round; the total
    // time is limited by the timeout option above.
    while (!done) {
        if (cancel.flag.load()) {
            r.canceled = true;
            break;
        }
        c.multiPerform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = c.multiInfoRead(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                result = msg->data.result;
                done = true;
            }
        }
        // Ends the loop even if no completion message was seen, as nothing is left that could wake
        // the poll.
        if (!done && running == 0)
            done = true;
        if (!done)
            c.multiPoll(multi, nullptr, 0, 1000, nullptr);
    }
    if (!r.canceled) {
        // Comes before the general error case: when onBody aborts, curl reports a write error,
        // which would hide the real reason.
        if (r.tooBig || result == CURLE_FILESIZE_EXCEEDED) {
            r.tooBig = true;
            r.error = "the body is larger than " + std::to_string(o.maxBodyBytes) + " bytes";
        } else if (result != CURLE_OK) {
            r.error = c.easyStrerror(result);
        } else {
            // Any HTTP answer gets here, a 404 or 500 included; the caller judges the status.
            c.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
        }
    }
    // Detach first, so that a cancel arriving now cannot wake a handle that is being freed. Then
    // the easy handle leaves the multi handle before either is cleaned up.
    cancel.attach(nullptr);
    c.multiRemove(multi, easy);
    c.easyCleanup(easy);
    c.multiCleanup(multi);
    return r;
}

// Writes the file so that a crash leaves either the old or the new one, never half of one.
bool writeDurably(const std::filesystem::path& file, const std::string& text) {
    // Kept in the same directory as the target, so the rename stays within one file system, where
    // it replaces the file in one step.
    const std::filesystem::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t off = 0;
    bool ok = true;
    // A write may take only part of the text, so the offset moves on by what was taken. An
    // interrupted write is repeated; an error or a write of nothing ends the loop as a failure.
    while (ok && off < text.size()) {
        const ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            off += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file. The close comes first in its own expression so that it runs even after a
    // failure.
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Syncing the directory makes the rename itself last through a crash. This is best effort: the
    // new file is already in place, so a failure here does not change the result.
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Builds the text that loadCache reads back, with each value as a string whatever its type:
// {"fetch_time":1000,"values":{"k":"2.5"}}. The values must be valid UTF-8, as dump throws
// otherwise; parseBody has checked that.
std::string cacheText(const std::map<std::string, std::string>& values, std::int64_t fetchTime) {
    json doc;
    doc["fetch_time"] = fetchTime;
    doc["values"] = json::object();
    for (const auto& [k, v] : values)
        doc["values"][k] = v;
    return doc.dump();
}

}  // namespace

// True for "1" and for "true" in any case; all other texts, the empty one included, give false.
bool ConfigValue::BooleanValue() const {
    std::string lower = text_;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "true" || lower == "1";
}

// Gives 0 for text that does not start with a number, is out of range, or reads as infinity or
// nan. Parsing stops at the first character that does not fit, so "12px" gives 12.
double ConfigValue::DoubleValue() const {
    double v = 0;
    auto [p, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), v);
    return ec == std::errc() && std::isfinite(v) ? v : 0.0;
}

bool isFetchableUrl(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme &&
            url[scheme.size()] != '/')
            return url.find_first_of(" \t\r\n") == std::string_view::npos;
    }
    return false;
}

// Decodes one sequence per round: the lead byte gives the number of following bytes and the top
// bits, and each following byte adds six bits. E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
// A stray continuation byte or a sequence cut off by the end fails; empty text passes.
bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size())
                return false;
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Each code point has one valid form, the shortest. C0 80 decodes to 0, which fits in one
        // byte, so it is refused; so are surrogates and values above 0x10FFFF.
        const bool overlong =
            (n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

std::string valueText(const Value& v) {
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? "true" : "false";
    if (const double* d = std::get_if<double>(&v))
        return numberText(*d);
    return std::get<std::string>(v);
}

// Checks a body against the known keys and turns its values into text. Keys not in the list are
// ignored, and listed keys that are absent get no entry, so GetValue falls back to their default.
// One bad value rejects the whole body, but values may already hold earlier keys then, so callers
// must test error first.
Parsed parseBody(std::string_view body, const std::vector<KeySpec>& keys) {
    Parsed out;
    if (!isValidUtf8(body)) {
        out.error = "the body is not valid UTF-8";
        return out;
    }
    json doc;
    try {
        doc = json::parse(body);
    } catch (const json::exception& e) {
        out.error = std::string("the body is not JSON (") + e.what() + ")";
        return out;
    }
    if (!doc.is_object()) {
        out.error = "the body is not a JSON object";
        return out;
    }
    for (const KeySpec& k : keys) {
        auto it = doc.find(k.key);
        if (it == doc.end())
            continue;
        const json& v = *it;
        if (std::holds_alternative<bool>(k.defaultValue)) {
            if (!v.is_boolean()) {
                out.error = k.key + ": must be true or false";
                return out;
            }
            out.values[k.key] = v.get<bool>() ? "true" : "false";
        } else if (std::holds_alternative<double>(k.defaultValue)) {
            // The type test comes first because get<double> throws on a value that is not a
            // number.
            const bool finite = v.is_number() && std::isfinite(v.get<double>());
            const double d = finite ? v.get<double>() : 0;
            // Both limits are allowed values. A whole number is judged by value, not by spelling:
            // 3.0 passes and is stored as "3", while 3.5 is refused.
            if (!finite || d < k.min || d > k.max || (k.integer && std::floor(d) != d)) {
                out.error = k.key + ": must be a " + (k.integer ? "whole " : "") + "number from " +
                            numberText(k.min) + " to " + numberText(k.max);
                return out;
            }
            out.values[k.key] = numberText(d);
        } else {
            if (!v.is_string()) {
                out.error = k.key + ": must be a text";
                return out;
            }
            const std::string& s = v.get_ref<const std::string&>();
            // The limit counts UTF-8 bytes, so a character outside ASCII uses up two to four of
            // it.
            if (s.size() > k.maxLength) {
                out.error = k.key + ": longer than " + std::to_string(k.maxLength) + " bytes";
                return out;
            }
            out.values[k.key] = s;
        }
    }
    return out;
}

// Wraps the file-local Cancel in a nested type that RemoteConfig can hold by shared pointer. The
// worker shares it and passes it to httpGet as a Cancel.
struct RemoteConfig::CancelState : Cancel {};

// Outcome of one FetchAsync call, carried to finish. It is filled by position in braces, so the
// order of the fields matters.
struct RemoteConfig::Result {
    enum class Kind { Accepted, CacheHit, Rejected, Throttled, Failed, NoUrl } kind;
    std::map<std::string, std::string> values;
    std::string why;
    long retryAfter = kDefaultThrottleSeconds;
    // Unix seconds at which FetchAsync was called, not when the answer came.
    std::int64_t time = 0;
};

RemoteConfig::RemoteConfig(Options options)
    : options_(std::move(options)),
      active_(std::make_shared<Snapshot>()),
      cancel_(std::make_shared<CancelState>()),
      workerDone_(std::make_shared<std::atomic<bool>>(true)),
      alive_(std::make_shared<bool>(true)),
      deliverMutex_(std::make_shared<std::mutex>()) {}

// Once the worker is joined, alive_ goes away with the other members. Functions still queued
// elsewhere hold only a weak pointer to it and then do nothing.
RemoteConfig::~RemoteConfig() {
    stopWorker();
}

void RemoteConfig::stopWorker() {
    {
        // After this, the worker delivers nothing: its poster may be going away with us.
        std::lock_guard lock(*deliverMutex_);
        cancel_->raise();
    }
    // The lock above must be released by now: the worker may be waiting for it before it can see
    // the flag and end, and joining while holding it would deadlock.
    if (worker_.joinable())
        worker_.join();
}

// The keys are set before the cache is read because loadCache validates against them. A fetch
// already running keeps its own copy of the earlier keys.
void RemoteConfig::SetDefaults(std::vector<KeySpec> keys) {
    keys_ = std::move(keys);
    loadCache();
}

// Puts the last saved values straight into active_, so values fetched in an earlier run take
// effect even if they were not activated then. The saved fetch time is restored too, which lets
// FetchAsync count them as fresh. A missing file is no error; a damaged one is logged and changes
// nothing.
void RemoteConfig::loadCache() {
    if (options_.cacheFile.empty())
        return;
    std::error_code ec;
    if (!std::filesystem::exists(options_.cacheFile, ec))
        return;
    std::ifstream in(options_.cacheFile, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    try {
        const json doc = json::parse(text.str());
        const json& values = doc.at("values");
        // A real number out of range would not convert (undefined behaviour), so only whole
        // numbers that fit are read.
        const json& stamp = doc.at("fetch_time");
        if (!stamp.is_number_integer() ||
            (stamp.is_number_unsigned() &&
             stamp.get<std::uint64_t>() >
                 static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
            throw std::runtime_error("fetch_time is not a whole number of seconds");
        const std::int64_t time = stamp.get<std::int64_t>();
        // The stored texts go through the same checks as a fetched body.
        json typed = json::object();
        // Turns each text back into the JSON type its key expects. For a boolean key, "yes" stays
        // a string, which parseBody then refuses; for a number key, text that is not JSON throws.
        // Either way the whole file is ignored.
        for (const KeySpec& k : keys_) {
            auto it = values.find(k.key);
            if (it == values.end())
                continue;
            const std::string s = it->get<std::string>();
            if (std::holds_alternative<bool>(k.defaultValue))
                typed[k.key] = s == "true" ? json(true) : s == "false" ? json(false) : json(s);
            else if (std::holds_alternative<double>(k.defaultValue))
                typed[k.key] = json::parse(s);
            else
                typed[k.key] = s;
        }
        Parsed p = parseBody(typed.dump(), keys_);
        if (!p.error.empty())
            throw std::runtime_error(p.error);
        // Reached only when everything above has passed, so values and fetch time change together
        // or not at all.
        active_ = std::make_shared<Snapshot>(std::move(p.values));
        info_.fetchTime = time;
        return;
    } catch (const std::exception& e) {
        why = e.what();
    }
    logLine("Ignored the damaged saved values in " + options_.cacheFile.string() + " (" + why +
            ")");
}

// Hands a function to the caller's poster or, without one, queues it for poll. It is called from
// the worker as well as from FetchAsync, hence the mutex around the queue.
void RemoteConfig::deliver(std::function<void()> fn) {
    if (options_.post) {
        options_.post(std::move(fn));
        return;
    }
    std::lock_guard lock(pollMutex_);
    waiting_.push_back(std::move(fn));
}

void RemoteConfig::poll() {
    std::vector<std::function<void()>> batch;
    {
        // The batch is taken out under the lock but run after it, so a callback may start another
        // fetch without deadlocking. What it queues waits for the next poll.
        std::lock_guard lock(pollMutex_);
        batch.swap(waiting_);
    }
    for (auto& fn : batch)
        fn();
}

// Settles the cheap cases in order: a request already running, values still fresh, no usable
// address, throttled. Only then does it start a worker. Each outcome goes through deliver, even
// those known at once.
void RemoteConfig::FetchAsync(double cacheExpirationSeconds,
                              std::function<void(TaskOutcome)> onDone) {
    std::weak_ptr<bool> alive = alive_;
    // The outer part uses this on the worker thread, which holds only because the worker calls it
    // under deliverMutex_ with the cancel flag down. The inner part runs later, so it checks alive
    // first.
    auto complete = [this, alive, onDone](Result r) {
        deliver([this, alive, onDone, r = std::move(r)] {
            if (alive.lock())
                finish(r, onDone);
        });
    };
    const std::int64_t now = clock().unixSeconds();
    // Bypasses finish, which would overwrite the pending status of the request still running.
    if (info_.lastFetchStatus == FetchStatus::Pending) {
        // One request at a time: this call ends as failed, the running one goes on.
        deliver([alive, onDone] {
            if (alive.lock() && onDone)
                onDone(TaskOutcome::Faulted);
        });
        return;
    }
    // With a fetch time of 1000 and an expiration of 3600, a call at 4599 is a hit and one at 4600
    // fetches. A clock set back to before the fetch time does not count as fresh, and neither does
    // an expiration of 0.
    if (info_.fetchTime != 0 && now >= info_.fetchTime &&
        static_cast<double>(now - info_.fetchTime) < cacheExpirationSeconds) {
        complete(Result{Result::Kind::CacheHit, {}, {}, 0, now});
        return;
    }
    if (options_.url.empty() || !isFetchableUrl(options_.url)) {
        complete(Result{Result::Kind::NoUrl, {}, "no configuration address is set", 0, now});
        return;
    }
    if (info_.lastFetchFailureReason == FailureReason::Throttled && now < info_.throttledEndTime) {
        complete(Result{Result::Kind::Throttled, {}, "throttled", 0, now});
        return;
    }
    // Assigning to a std::thread that is still joinable would end the program.
    if (worker_.joinable())
        worker_.join();  // the last one has finished (its result was delivered)
    info_.lastFetchStatus = FetchStatus::Pending;
    ++requestsSent_;
    workerDone_->store(false);
    // The worker gets copies of the options and keys and shared ownership of the rest, so it does
    // not read members that the owner may change meanwhile.
    worker_ = std::thread([options = options_, keys = keys_, cancel = cancel_, done = workerDone_,
                           gate = deliverMutex_, complete, now] {
        // Below the frame loop's priority: on a busy machine the fetch waits, never the frame.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
        const Http http = httpGet(options, *cancel);
        Result r{Result::Kind::Failed, {}, {}, kDefaultThrottleSeconds, now};
        if (http.canceled) {
            done->store(true);
            return;  // quitting: nothing is delivered
        }
        if (!http.error.empty()) {
            r.why = http.error;
        } else if (http.status == 429) {
            r.kind = Result::Kind::Throttled;
            r.why = "HTTP 429";
            if (http.retryAfter >= 0)
                r.retryAfter = http.retryAfter;
        } else if (http.status != 200) {
            r.why = "HTTP " + std::to_string(http.status);
        } else {
            Parsed p = parseBody(http.body, keys);
            if (p.error.empty()) {
                r.kind = Result::Kind::Accepted;
                r.values = std::move(p.values);
                // A failed save is only logged: the values are still delivered and just will not
                // be there in the next run.
                if (!options.cacheFile.empty() &&
                    !writeDurably(options.cacheFile, cacheText(r.values, now))) {
                    logLine("Could not save the fetched values to " + options.cacheFile.string());
                }
            } else {
                r.kind = Result::Kind::Rejected;
                r.why = p.error;
            }
        }
        {
            // Tests the flag under the mutex that stopWorker holds while raising it. So either the
            // delivery is over before stopWorker goes on, or it does not happen.
            std::lock_guard lock(*gate);
            if (!cancel->flag.load())
                complete(std::move(r));
        }
        done->store(true);
    });
}

// Runs as a delivered function and updates info_ before calling onDone, so the callback sees the
// new status and may fetch again.
void RemoteConfig::finish(const Result& r, std::function<void(TaskOutcome)> onDone) {
    TaskOutcome outcome = TaskOutcome::Faulted;
    switch (r.kind) {
        case Result::Kind::Accepted:
            // The new values only wait here; GetValue keeps returning the active ones until
            // ActivateAsync.
            fetched_ = std::make_shared<Snapshot>(r.values);
            info_.fetchTime = r.time;
            [[fallthrough]];
        case Result::Kind::CacheHit:
            info_.lastFetchStatus = FetchStatus::Success;
            info_.lastFetchFailureReason = FailureReason::None;
            outcome = TaskOutcome::Completed;
            break;
        case Result::Kind::Throttled:
            info_.lastFetchStatus = FetchStatus::Failure;
            // Opens a new wait only when none is running. A 429 at 1000 with 60 seconds blocks
            // until 1060; a call turned away at 1030 carries a retryAfter of 0 and must not move
            // that end. A fresh 429 at 1060 sets 1120. The old reason is read here before it is
            // overwritten below.
            if (info_.lastFetchFailureReason != FailureReason::Throttled ||
                r.time >= info_.throttledEndTime)
                info_.throttledEndTime = r.time + r.retryAfter;
            info_.lastFetchFailureReason = FailureReason::Throttled;
            break;
        case Result::Kind::Rejected:
        case Result::Kind::Failed:
        case Result::Kind::NoUrl:
            info_.lastFetchStatus = FetchStatus::Failure;
            info_.lastFetchFailureReason = FailureReason::Error;
            logLine("Fetch failed: " + r.why + "; the values stay as they were");
            break;
    }
    if (onDone)
        onDone(outcome);
}

// Switches at once and returns false when no new values are waiting. The whole set is replaced,
// not merged: a key missing from the new body goes back to its default even if the old set had it.
bool RemoteConfig::ActivateAsync() {
    if (!fetched_)
        return false;
    active_ = std::move(fetched_);
    fetched_.reset();
    return true;
}

// Looks in the active values first, then in the defaults. An unknown key gives an empty value
// marked Static, so callers can tell it from a real empty text by its source.
ConfigValue RemoteConfig::GetValue(std::string_view key) const {
    if (auto it = active_->find(std::string(key)); it != active_->end())
        return ConfigValue(it->second, ConfigValue::Source::Remote);
    for (const KeySpec& k : keys_) {
        if (k.key == key)
            return ConfigValue(valueText(k.defaultValue), ConfigValue::Source::Default);
    }
    return ConfigValue({}, ConfigValue::Source::Static);
}

}  // namespace ew::remote
