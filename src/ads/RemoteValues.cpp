/*
 * Puts typed queries over a remote config client, with defaults for the time before a fetch has
 * answered. iniliaze sets the defaults first and then starts the fetch; FetchComplete activates
 * what arrived. The typed queries go through getRemoteValue, which logs the value and reads it
 * from the client, or from defaults when there is no client. The delay gate compares the time
 * since Time1ForAds with AdDelay; that start time is shared by all instances and separate from the
 * app-open unit's own.
 */
#include "ads/RemoteValues.h"

#include <charconv>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/remote/RemoteConfigSystem.h"
#include "platform/services/Clock.h"
#include "platform/services/Log.h"

namespace game {

namespace {

void logLine(std::string_view message) {
    ew::Log::info("RemoteConfig::" + std::string(message));
}

// Gives the shortest text that reads back as the same value, so 60.0 becomes "60".
std::string number(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string utcText(std::int64_t unixSeconds) {
    return ew::formatDateTime(ew::fromUnixSeconds(unixSeconds));
}

}  // namespace

ew::Ref<RemoteValues> RemoteValues::instance_;
// Counted from year 1 the elapsed time is huge, so the first gate check after iniliaze passes
// unless setTime1ForAds ran before it.
std::int64_t RemoteValues::Time1ForAds = ew::toUnixSeconds(ew::DateTime{1, 1, 1, 0, 0, 0});

std::string printableValue(std::string_view text, std::size_t maxBytes) {
    bool cut = false;
    if (text.size() > maxBytes) {
        std::size_t n = maxBytes;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. With maxBytes 4, "abcé!" has such
        // a byte at index 4, so n goes back to 3 and the result is "abc...".
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;  // never split a character
        text = text.substr(0, n);
        cut = true;
    }
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            // Doubled so that a backslash in the text is not taken for the start of an escape.
            case '\\':
                out += "\\\\";
                break;
            default:
                // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable. Escapes can
                // make the result longer than maxBytes: byte 0x01 alone becomes four characters.
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    if (cut)
        out += "...";
    return out;
}

void RemoteValues::awake() {
    instance_ = ew::Ref<RemoteValues>(this);
    engine().dontDestroyOnLoad(object());
}

void RemoteValues::iniliaze() {
    if (is_initialized)
        return;
    using ew::remote::KeySpec;
    defaults = {
        KeySpec{"FloorID", true},
        KeySpec{"OpenAd", true},
        KeySpec{"AdDelay", 60.0, 0, 24 * 3600, true},
        KeySpec{"AdIds", AdIds},
        KeySpec{"OpenWorldModeTest", 1.0, 0, 1000, true},
    };
    // The defaults go in before the fetch starts, so a query made while it runs finds a value for
    // each key.
    if (ew::remote::RemoteConfig* client = ew::remote::RemoteConfigSystem::of(engine()))
        client->SetDefaults(defaults);
    FetchDataAsync();
    // Set without waiting for the fetch, so it does not mean that remote data has arrived.
    is_initialized = true;
}

void RemoteValues::FetchDataAsync() {
    logLine("Fetching data...");
    ew::remote::RemoteConfig* client = ew::remote::RemoteConfigSystem::of(engine());
    if (client == nullptr)
        return;
    ew::Ref<RemoteValues> self(this);
    client->FetchAsync(kCacheExpirationSeconds, [self](ew::remote::TaskOutcome outcome) {
        if (RemoteValues* values = self.get())
            values->FetchComplete(outcome);
    });
}

void RemoteValues::FetchComplete(ew::remote::TaskOutcome outcome) {
    using ew::remote::FailureReason;
    using ew::remote::FetchStatus;
    if (outcome == ew::remote::TaskOutcome::Canceled)
        logLine("Fetch canceled.");
    else if (outcome == ew::remote::TaskOutcome::Faulted)
        logLine("Fetch encountered an error.");
    else
        logLine("Fetch completed successfully!");
    ew::remote::RemoteConfig* client = ew::remote::RemoteConfigSystem::of(engine());
    if (client == nullptr)
        return;
    const ew::remote::FetchInfo& info = client->Info();
    // The outcome only chose the log line above; the client's own status decides whether the
    // values are activated.
    switch (info.lastFetchStatus) {
        case FetchStatus::Success:
            client->ActivateAsync();
            logLine("Remote data loaded and ready (last fetch time " + utcText(info.fetchTime) +
                    ").");
            break;
        case FetchStatus::Failure:
            if (info.lastFetchFailureReason == FailureReason::Throttled)
                logLine("Fetch throttled until " + utcText(info.throttledEndTime));
            else if (info.lastFetchFailureReason == FailureReason::Error)
                logLine("Fetch failed for unknown reason");
            break;
        case FetchStatus::Pending:
            logLine("Latest Fetch call still pending.");
            break;
        case FetchStatus::NoFetchYet:
            break;
    }
}

ew::remote::ConfigValue RemoteValues::read(std::string_view key) const {
    if (ew::remote::RemoteConfig* client = ew::remote::RemoteConfigSystem::of(engine()))
        return client->GetValue(key);
    for (const ew::remote::KeySpec& k : defaults) {
        if (k.key == key)
            return {ew::remote::valueText(k.defaultValue),
                    ew::remote::ConfigValue::Source::Default};
    }
    // An unknown key, or a read before iniliaze has filled defaults, gives an empty value.
    return {};
}

ew::remote::ConfigValue RemoteValues::getRemoteValue(std::string_view key) {
    logLine("Getting Remote Value for Key: " + std::string(key) +
            " Value:" + printableValue(read(key).StringValue(), kLoggedValueBytes));
    // The caller gets the full value; only the logged copy is cut.
    return read(key);
}

bool RemoteValues::isFloorIDEnabled() {
    return is_initialized ? getRemoteValue("FloorID").BooleanValue() : true;
}

bool RemoteValues::isOpenAdEnabled() {
    return is_initialized ? getRemoteValue("OpenAd").BooleanValue() : true;
}

double RemoteValues::ModeNumberPos() {
    // Before iniliaze the answer is 0, not the key's default of 1.
    return is_initialized ? getRemoteValue("OpenWorldModeTest").DoubleValue() : 0.0;
}

std::string RemoteValues::ReturnAdIds() {
    return is_initialized ? getRemoteValue("AdIds").StringValue() : AdIds;
}

void RemoteValues::setTime1ForAds() {
    Time1ForAds = ew::clock().unixSeconds();
}

bool RemoteValues::isDealayCompleteForAds() {
    if (!is_initialized)
        return false;
    const double passed = static_cast<double>(ew::clock().unixSeconds() - Time1ForAds);
    logLine("Value for Ad Delay is:" + number(getRemoteValue("AdDelay").DoubleValue()));
    logLine("Value for SecondsPassed is: " + number(passed));
    // With a delay of 60, 60 s passed is still too early and 61 s opens the gate. A true answer
    // also restarts the interval, so a second call right after it gives false.
    if (passed > getRemoteValue("AdDelay").DoubleValue()) {
        setTime1ForAds();
        return true;
    }
    return false;
}

}  // namespace game
