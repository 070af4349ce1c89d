/*
 * Turns the argument list into an Options value, or into nothing plus a reason. One loop takes an
 * option and, where it needs one, its value from the same reader, so a value is never looked at as
 * an option. Numbers are checked as they are read, while the rule that ties two options together
 * waits until the loop has seen them all. The first error ends the parse.
 */
#include "CommandLine.h"

#include <cmath>

#include "Arguments.h"

namespace desvelo::app {

const char* UsageText() {
    return "usage: desvelo [--headless] [--scene NAME] [--frames N] [--dt SECONDS] [--seed N] [--data-dir "
           "DIR]\n"
           "               [--pref KEY=VALUE]... [--input FILE] [--dump FILE] [--trace FILE [--trace-every "
           "K]]\n"
           "               [--watch PATH]... [--stats] [--screenshot FILE]\n";
}

namespace {

bool ParsePref(const std::string& text, PrefAssignment& out, std::string& error) {
    // Splits at the first '=', so the value may hold more of them: "a=b=1" gives key "a" and value
    // "b=1", which then fails as a number.
    std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "--pref takes KEY=VALUE, got '" + text + "'";
        return false;
    }
    out.key = text.substr(0, eq);
    std::string value = text.substr(eq + 1);
    // The point alone picks the type: "2.0" becomes a float and "2" an int, while "1e3" is refused
    // because the integer reading stops at the e.
    if (value.find('.') != std::string::npos) {
        out.isFloat = true;
        if (ParseNumber(value, out.floatValue) && std::isfinite(out.floatValue)) return true;
    } else if (ParseNumber(value, out.intValue)) {
        return true;
    }
    error = "--pref " + out.key + ": '" + value + "' is neither an integer nor a decimal number";
    return false;
}

}  // namespace

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    OptionReader reader(args);
    auto value = [&](std::string& out) { return reader.Value(out, error); };
    while (reader.Next()) {
        const std::string& a = reader.Option();
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--frames") {
            // 0 is a valid count and differs from leaving the option out, which keeps `frames`
            // empty and the run without a limit.
            long long n = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, n) || n < 0) {
                error = "--frames takes a whole number of frames, got '" + v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--dt") {
            if (!value(v)) return std::nullopt;
            // Written as !(dt > 0) so that NaN, which from_chars can read, is refused as well; a
            // test for dt <= 0 would let it through.
            if (!ParseNumber(v, o.dt) || !(o.dt > 0) || o.dt > 1) {
                error = "--dt takes a frame time in seconds above 0 and at most 1, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            unsigned long long seed = 0;
            if (!value(v)) return std::nullopt;
            // The unsigned type makes from_chars refuse a minus sign, so "-1" is an error and does
            // not wrap to a huge seed.
            if (!ParseNumber(v, seed)) {
                error = "--seed takes a non-negative whole number, got '" + v + "'";
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--pref") {
            PrefAssignment p;
            if (!value(v) || !ParsePref(v, p, error)) return std::nullopt;
            o.prefs.push_back(p);
        } else if (a == "--input") {
            if (!value(o.inputFile)) return std::nullopt;
        } else if (a == "--dump") {
            if (!value(o.dumpFile)) return std::nullopt;
        } else if (a == "--trace") {
            if (!value(o.traceFile)) return std::nullopt;
        } else if (a == "--trace-every") {
            if (!value(v)) return std::nullopt;
            // The run divides the frame number by this to pick the frames it traces, so 0 must not
            // get through.
            if (!ParseNumber(v, o.traceEvery) || o.traceEvery < 1) {
                error = "--trace-every takes a whole number of frames from 1, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--watch") {
            if (!value(v)) return std::nullopt;
            o.watch.push_back(v);
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return std::nullopt;
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    // Checked after the loop so that --watch may stand before or after --trace.
    if (!o.traceFile.empty() && o.watch.empty()) {
        error = "--trace needs at least one --watch PATH";
        return std::nullopt;
    }
    return o;
}

}  // namespace desvelo::app
