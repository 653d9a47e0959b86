// lexmere-windowbench: types real words into the lexmere window on an X
// server (Xvfb) through XTEST, at a fixed pace, and measures from each key
// press to the moment the X server has drawn the result list that answers it.
//
// The key press is stamped here on the monotonic clock just before it is sent
// to the server. The window is the real lexmere executable with a small probe
// preloaded (paintprobe.cpp) that stamps, on the same clock, when each change
// of the search field was handled and when a repaint of the window first
// showed its hits and the server had drawn it. The n-th letter typed makes
// the n-th change of the field; the probe's text of each change is checked
// against the text typed, so a key is never matched to someone else's paint.
// A key whose change was never painted before the next change replaced it is
// lost: its result never reached the screen. Its time runs until the list of
// a later key is painted, so that losing keys does not flatter the figures.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

long long now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

pid_t runningWindow = -1; // ended by fail(), which leaves no destructor to run

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "lexmere-windowbench: %s\n", message.c_str());
    if (runningWindow > 0) {
        kill(runningWindow, SIGTERM);
        waitpid(runningWindow, nullptr, 0);
    }
    std::exit(2);
}

std::vector<char32_t> decodeUtf8(const std::string &text)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size())
            fail("the word list is not UTF-8");
        char32_t code = extra == 0 ? c : c & (0x3f >> extra);
        for (int k = 1; k <= extra; ++k)
            code = (code << 6) | ((unsigned char)text[i + size_t(k)] & 0x3f);
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return out;
}

std::string encodeUtf8(const std::vector<char32_t> &codes)
{
    std::string out;
    for (char32_t c : codes) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xf0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3f));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

std::string fromHex(const std::string &hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// Gives every character of the words a key of its own. Characters the
// keyboard map lacks go on spare key codes, once, before any window starts,
// so that no window sees the map change while it is measured.
class Keyboard {
public:
    explicit Keyboard(Display *display)
        : display(display)
    {
        XDisplayKeycodes(display, &minCode, &maxCode);
        int perCode = 0;
        KeySym *map = XGetKeyboardMapping(display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        // Keys with no symbol, or only vendor symbols (media and launch keys)
        // that no word needs; the highest codes last, to be taken first.
        for (int code = minCode; code <= maxCode; ++code) {
            bool spareKey = true;
            for (int k = 0; k < perCode; ++k) {
                const KeySym sym = map[(code - minCode) * perCode + k];
                spareKey &= sym == NoSymbol || (sym >= 0x10080000 && sym < 0x10090000);
            }
            if (spareKey)
                spare.push_back(KeyCode(code));
        }
        XFree(map);
        control = XKeysymToKeycode(display, XK_Control_L);
    }

    void add(char32_t c)
    {
        if (codes.count(c))
            return;
        if (c >= 'a' && c <= 'z') {
            const KeyCode code = XKeysymToKeycode(display, KeySym(c));
            if (code) {
                codes[c] = code;
                return;
            }
        }
        if (spare.empty())
            fail("no unused key code left for a character of the word list");
        const KeyCode code = spare.back();
        spare.pop_back();
        KeySym syms[2];
        syms[0] = syms[1] = c < 0x100 ? KeySym(c) : KeySym(0x01000000 | c);
        XChangeKeyboardMapping(display, code, 2, syms, 1);
        codes[c] = code;
    }

    KeyCode code(char32_t c) const { return codes.at(c); }
    KeyCode controlCode() const { return control; }

private:
    Display *display;
    int minCode = 0;
    int maxCode = 0;
    std::vector<KeyCode> spare;
    std::map<char32_t, KeyCode> codes;
    KeyCode control = 0;
};

struct Change {
    long long key = 0, fill = 0, filled = 0, done = 0;
    std::string text;
};

struct Paint {
    long long begin = 0, flushed = 0, shown = 0;
};

struct RunResult {
    std::vector<double> latencies; // ms, for each key: until its list, or for a lost key a later one, was painted
    int keys = 0;
    int lost = 0;
    double rssMb = 0;
    // Where the time went, ms per painted key.
    std::map<std::string, std::vector<double>> phases;
};

class Window {
public:
    Window(const std::string &exe, const std::string &probe, const std::string &db)
    {
        char configTemplate[] = "/tmp/lexmere-windowbench-XXXXXX";
        if (!mkdtemp(configTemplate))
            fail("cannot make a settings directory");
        configDir = configTemplate;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            fail("pipe");
        readFd = fds[0];
        pid = fork();
        if (pid < 0)
            fail("fork");
        if (pid == 0) {
            const int out = dup(fds[1]); // without close-on-exec
            setenv("LEXMERE_PAINT_PROBE_FD", std::to_string(out).c_str(), 1);
            setenv("LD_PRELOAD", probe.c_str(), 1);
            setenv("LEXMERE_DB", db.c_str(), 1);
            setenv("XDG_CONFIG_HOME", configDir.c_str(), 1);
            setenv("XDG_DATA_HOME", (configDir + "/data").c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            execl(exe.c_str(), exe.c_str(), (char *)nullptr);
            _exit(127);
        }
        close(fds[1]);
        runningWindow = pid;
    }

    ~Window()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            runningWindow = -1;
        }
        close(readFd);
        const std::string remove = "rm -rf '" + configDir + "'";
        if (std::system(remove.c_str()) != 0)
            std::fprintf(stderr, "lexmere-windowbench: could not remove %s\n", configDir.c_str());
    }

    // Reads what the probe wrote until the deadline (monotonic ns) or until
    // a line starting with `until` arrived; returns that line, or empty.
    std::string read(long long deadline, const std::string &until = std::string())
    {
        for (;;) {
            for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
                const std::string line = buffer.substr(0, nl);
                buffer.erase(0, nl + 1);
                take(line);
                if (!until.empty() && line.compare(0, until.size(), until) == 0)
                    return line;
            }
            const long long left = deadline - now();
            if (left <= 0)
                return std::string();
            pollfd p{readFd, POLLIN, 0};
            const int ready = poll(&p, 1, int(std::min<long long>(left / 1000000 + 1, 1000)));
            if (ready > 0) {
                char chunk[65536];
                const ssize_t n = ::read(readFd, chunk, sizeof chunk);
                if (n > 0)
                    buffer.append(chunk, size_t(n));
                else if (n == 0 && until.empty())
                    return std::string();
                else if (n == 0)
                    fail("the window ended early");
            } else if (ready < 0 && errno != EINTR) {
                fail("poll");
            }
        }
    }

    double rssMb() const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.compare(0, 6, "VmRSS:") == 0)
                return std::stod(line.substr(6)) / 1024.0;
        }
        return 0;
    }

    std::map<int, Change> changes;
    std::map<int, Paint> paints;

private:
    void take(const std::string &line)
    {
        std::istringstream in(line);
        std::string kind;
        int n = 0;
        in >> kind >> n;
        if (kind == "search") {
            Change c;
            std::string hex;
            in >> c.key >> c.fill >> c.filled >> c.done >> hex;
            c.text = fromHex(hex);
            changes[n] = c;
        } else if (kind == "paint") {
            Paint p;
            in >> p.begin >> p.flushed >> p.shown;
            paints[n] = p;
        }
    }

    pid_t pid = -1;
    int readFd = -1;
    std::string buffer;
    std::string configDir;
};

void sleepUntil(long long t)
{
    timespec ts{time_t(t / 1000000000LL), long(t % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

struct Options {
    std::vector<std::pair<std::string, std::string>> exes; // label, path
    std::string probe = LEXMERE_PAINT_PROBE;
    std::string db;
    std::string wordsFile;
    int runs = 5;
    int intervalMs = 30;
    int searches = 1000;
};

RunResult runOnce(Display *display, const Keyboard &keyboard, const std::vector<std::vector<char32_t>> &words,
                  const std::string &exe, const Options &options)
{
    Window window(exe, options.probe, options.db);
    const std::string ready = window.read(now() + 30000000000LL, "ready ");
    if (ready.empty())
        fail("the window did not come up: " + exe);
    const ::Window xid = ::Window(std::stoull(ready.substr(6)));
    // No window manager runs on the server: give the window the focus as one would.
    XSetInputFocus(display, xid, RevertToPointerRoot, CurrentTime);
    XFlush(display);
    if (window.read(now() + 10000000000LL, "active").empty())
        fail("the window did not take the keyboard focus");
    window.read(now() + 500000000LL);

    // The schedule: a key every interval; before each word but the first,
    // Ctrl+L selects the field so that the word's first letter replaces it.
    struct Event {
        KeyCode code;
        bool press;
        int letter; // number of the letter typed (1-based) for its press, else 0
    };
    std::vector<std::pair<long long, Event>> schedule;
    std::vector<std::string> expected{std::string()}; // expected[n]: the field after letter n
    const long long interval = (long long)options.intervalMs * 1000000LL;
    long long t = now() + interval;
    int letters = 0;
    for (size_t w = 0; w < words.size() && letters < options.searches; ++w) {
        if (w > 0) {
            schedule.push_back({t, {keyboard.controlCode(), true, 0}});
            schedule.push_back({t + 1000000, {keyboard.code(U'l'), true, 0}});
            schedule.push_back({t + interval / 2, {keyboard.code(U'l'), false, 0}});
            schedule.push_back({t + interval / 2 + 1000000, {keyboard.controlCode(), false, 0}});
            t += interval;
        }
        for (size_t i = 0; i < words[w].size() && letters < options.searches; ++i) {
            ++letters;
            schedule.push_back({t, {keyboard.code(words[w][i]), true, letters}});
            schedule.push_back({t + interval / 2, {keyboard.code(words[w][i]), false, 0}});
            expected.push_back(encodeUtf8(std::vector<char32_t>(words[w].begin(), words[w].begin() + long(i) + 1)));
            t += interval;
        }
    }
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    std::vector<long long> pressTime(size_t(letters) + 1, 0);
    for (const auto &[when, event] : schedule) {
        window.read(when - 300000); // keep the probe's pipe drained while waiting
        sleepUntil(when);
        if (event.letter)
            pressTime[size_t(event.letter)] = now();
        XTestFakeKeyEvent(display, event.code, event.press ? True : False, CurrentTime);
        XFlush(display);
    }
    window.read(now() + 1500000000LL);

    RunResult result;
    result.keys = letters;
    result.rssMb = window.rssMb();
    const auto ms = [](long long ns) { return double(ns) / 1e6; };
    for (int n = 1; n <= letters; ++n) {
        const auto change = window.changes.find(n);
        if (change == window.changes.end() || change->second.text != expected[size_t(n)])
            fail("change " + std::to_string(n) + " of the search field is not the text typed (\""
                 + (change == window.changes.end() ? std::string("none") : change->second.text) + "\" instead of \""
                 + expected[size_t(n)] + "\"): the keyboard map or the focus is wrong");
        // A lost key waits for the first list painted after it, which shows a later change.
        const auto paint = window.paints.lower_bound(n);
        if (paint == window.paints.end())
            fail("nothing was painted after change " + std::to_string(n));
        const Paint &p = paint->second;
        result.latencies.push_back(ms(p.shown - pressTime[size_t(n)]));
        if (paint->first != n) {
            ++result.lost;
            continue;
        }
        const Change &c = change->second;
        if (!c.key || !c.fill || !c.filled)
            continue; // a change the probe could not follow through every step
        result.phases["press to field"].push_back(ms(c.key - pressTime[size_t(n)]));
        result.phases["search"].push_back(ms(c.fill - c.key));
        result.phases["list fill"].push_back(ms(c.filled - c.fill));
        result.phases["wait for repaint"].push_back(ms(p.begin - c.filled));
        result.phases["repaint and flush"].push_back(ms(p.flushed - p.begin));
        result.phases["server draws"].push_back(ms(p.shown - p.flushed));
    }
    return result;
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

std::string spread(const std::vector<double> &v, const char *format)
{
    char text[128];
    const double lo = *std::min_element(v.begin(), v.end());
    const double hi = *std::max_element(v.begin(), v.end());
    char a[32], b[32], c[32];
    std::snprintf(a, sizeof a, format, quantile(v, 0.5));
    std::snprintf(b, sizeof b, format, lo);
    std::snprintf(c, sizeof c, format, hi);
    std::snprintf(text, sizeof text, "%s [%s-%s]", a, b, c);
    return text;
}

void usage()
{
    std::puts("Usage: lexmere-windowbench --db FILE --words FILE --exe [LABEL=]LEXMERE [--exe ...]\n"
              "                           [--runs N] [--interval MS] [--searches N] [--probe LIBRARY]\n"
              "Runs on the X server of $DISPLAY (Xvfb: see run.sh next to the source). With several\n"
              "executables the runs alternate between them, so that all meet the same conditions.");
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--exe") {
            const std::string v = value();
            const size_t eq = v.find('=');
            options.exes.emplace_back(eq == std::string::npos ? v : v.substr(0, eq),
                                      eq == std::string::npos ? v : v.substr(eq + 1));
        } else if (arg == "--db") {
            options.db = value();
        } else if (arg == "--words") {
            options.wordsFile = value();
        } else if (arg == "--probe") {
            options.probe = value();
        } else if (arg == "--runs") {
            options.runs = std::stoi(value());
        } else if (arg == "--interval") {
            options.intervalMs = std::stoi(value());
        } else if (arg == "--searches") {
            options.searches = std::stoi(value());
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            usage();
            fail("unknown argument " + arg);
        }
    }
    if (options.exes.empty() || options.db.empty() || options.wordsFile.empty()) {
        usage();
        return 2;
    }
    if (access(options.db.c_str(), R_OK) != 0)
        fail("cannot read the database " + options.db);

    std::vector<std::vector<char32_t>> words;
    {
        std::ifstream in(options.wordsFile);
        if (!in)
            fail("cannot read the word list " + options.wordsFile);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            words.push_back(decodeUtf8(line));
        }
    }
    size_t letters = 0;
    for (const auto &word : words)
        letters += word.size();
    if (letters < size_t(options.searches))
        fail("the word list has fewer letters than searches asked for");

    Display *display = XOpenDisplay(nullptr);
    if (!display)
        fail("cannot open the X display (run under Xvfb: see run.sh)");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        fail("the X server has no XTEST extension");
    Keyboard keyboard(display);
    keyboard.add(U'l');
    for (const auto &word : words) {
        for (char32_t c : word)
            keyboard.add(c);
    }
    XSync(display, False);

    std::printf("Typing %d letters of %zu words at %d ms a key, %d runs of each executable, database %s\n",
                options.searches, words.size(), options.intervalMs, options.runs, options.db.c_str());
    std::printf("%-3s %-10s %8s %8s %8s %6s %8s\n", "run", "exe", "median", "p95", "max", "lost", "RSS MB");
    std::map<std::string, std::vector<RunResult>> results;
    for (int run = 1; run <= options.runs; ++run) {
        // Alternate the order as well, so that neither executable always runs first.
        std::vector<std::pair<std::string, std::string>> order = options.exes;
        if (run % 2 == 0)
            std::reverse(order.begin(), order.end());
        for (const auto &[label, exe] : order) {
            RunResult r = runOnce(display, keyboard, words, exe, options);
            std::printf("%-3d %-10s %8.2f %8.2f %8.2f %6d %8.1f\n", run, label.c_str(), quantile(r.latencies, 0.5),
                        quantile(r.latencies, 0.95), quantile(r.latencies, 1.0), r.lost, r.rssMb);
            std::fflush(stdout);
            results[label].push_back(std::move(r));
        }
    }

    std::printf("\nKey press to painted list, ms; median of the %d runs [lowest-highest run]\n", options.runs);
    std::printf("%-10s %-22s %-22s %-16s %-22s\n", "exe", "median", "p95", "lost keys", "RSS MB after searches");
    for (const auto &[label, exe] : options.exes) {
        std::vector<double> medians, p95s, lost, rss;
        for (const RunResult &r : results[label]) {
            medians.push_back(quantile(r.latencies, 0.5));
            p95s.push_back(quantile(r.latencies, 0.95));
            lost.push_back(r.lost);
            rss.push_back(r.rssMb);
        }
        std::printf("%-10s %-22s %-22s %-16s %-22s\n", label.c_str(), spread(medians, "%.2f").c_str(),
                    spread(p95s, "%.2f").c_str(), spread(lost, "%.0f").c_str(), spread(rss, "%.1f").c_str());
    }
    std::printf("\nWhere the time goes, ms: median/p95 over the keys of all runs whose own list was painted\n");
    for (const auto &[label, exe] : options.exes) {
        std::map<std::string, std::vector<double>> pooled;
        for (const RunResult &r : results[label]) {
            for (const auto &[phase, values] : r.phases)
                pooled[phase].insert(pooled[phase].end(), values.begin(), values.end());
        }
        std::printf("%s:", label.c_str());
        for (const char *phase :
             {"press to field", "search", "list fill", "wait for repaint", "repaint and flush", "server draws"})
            std::printf("  %s %.2f/%.2f", phase, quantile(pooled[phase], 0.5), quantile(pooled[phase], 0.95));
        std::printf("\n");
    }
    XCloseDisplay(display);
    return 0;
}
