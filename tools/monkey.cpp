// SPDX-License-Identifier: GPL-3.0-or-later
// GUI monkey: drives the real game window on an X server (Xvfb) with random
// input from a seed, through the XTest extension, and watches the game.
//
//   monkey --exe PATH --events N --seed S [--out DIR] [--hang-seconds 5]
//          [--reports COMMAND] [--no-exit] [--verbose]
//
// The game runs in a temporary copy of its folder (executable, Language/,
// help/), so settings.ini and saved games stay there; HOME and the XDG
// folders point into it, and an xdg-open of its own there only logs what the
// game asked to open, so help pages and links never reach a real desktop.
//
// Each event is one user action on the main window (pointer move, click,
// Ctrl+click, left or right drag, wheel, key, toolbar button or the language
// menu), or, while a dialog or menu is open, one action on it (typed text and
// Enter, Escape, a close from the window manager, a menu item). The game runs
// with TRQ_PRINT_GEOMETRY set and so prints where its 3-D view and each
// toolbar button are (app/unGeometryReport.h): the buttons are taken by name
// from its latest report, every button the toolbar has. After every
// event a _NET_WM_PING round trip, which only the game's main thread answers,
// proves the window still answers. The watchdog counts:
//   crash   the game ended with an error or a signal,
//   hang    no answer to the ping for --hang-seconds (the game is killed),
//   report  a sanitizer report in the game's error output; with --reports,
//           one that COMMAND, given that output's file, fails on (exits
//           non-zero), as scripts/sanitizer-reports.sh does for reports that
//           count.
// Each saves the seed, the event number, the game's output and a screenshot
// (PPM) into --out. The Exit button (unless --no-exit) ends the game; that
// exit is checked like any other and the game is started again.
//
// Prints one summary line last; exits non-zero on any crash, hang or report.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

// How often a toolbar button is pressed, by name, against 3 for any other:
// Next most, since games must run to their end, where the name is asked;
// Exit least, since it ends the game.
const std::map<std::string, int> ButtonWeights = {
    {"act_run", 40}, {"act_undo", 4}, {"popLang", 4}, {"act_new", 1}, {"act_exit", 1},
};

// A part of the game's window from its geometry report: window pixels from its top left.
struct TPart {
    std::string name;
    int x, y, w, h;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct TOptions {
    std::string exe;
    long events = 1000;
    unsigned seed = 1;
    std::string out = ".";
    std::string reports; // judges the game's error output; empty: every report counts
    double hangSeconds = 5;
    double startSeconds = 180;
    bool noExit = false;
    bool verbose = false;
};

struct TStats {
    long events = 0;
    long inputs = 0; // X input events sent
    int crashes = 0;
    int hangs = 0;
    int reports = 0;
    int starts = 0;
    int exits = 0; // ended by its own Exit, cleanly
    long dialogs = 0;
    long menus = 0;
    long pings = 0;
    double slowestPing = 0;
    // Memory of the instance that ran the most events: at its start, at its end.
    long bestEvents = -1;
    long memStartKb = 0, memEndKb = 0, rssStartKb = 0, rssEndKb = 0, peakKb = 0;
};

struct TWin {
    Window id;
    int x, y, w, h;
    bool overrideRedirect;
    std::string type; // _NET_WM_WINDOW_TYPE without its prefix
};

class TMonkey {
public:
    TMonkey(const TOptions &options) : FOptions(options), FRng(options.seed) {}
    int Run();

private:
    // X helpers
    Atom A(const char *name) { return XInternAtom(FDisplay, name, False); }
    long CardinalProp(Window w, Atom prop);
    std::string WindowType(Window w);
    std::string Title(Window w);
    std::vector<TWin> GameWindows();
    void Flush() { XFlush(FDisplay); }
    void MoveTo(int x, int y);
    void Button(unsigned button, bool down);
    void Key(KeySym sym, bool down);
    void Tap(KeySym sym);
    void Click(int x, int y, unsigned button = 1);
    void SendProtocol(Window w, const char *protocol, long data1);
    void CloseWindow(Window w);
    void Focus(Window w);
    bool Ping(double seconds, double *took);
    void Screenshot(const fs::path &file);

    // the game
    bool StartGame();
    bool GameAlive();
    void Failure(const char *what);
    bool Finished(int status, bool expected);
    bool StopGame();
    long MemoryKb(const char *field);
    bool ReportInLog();
    void ReadGeometry();
    const TPart *Part(const std::string &name) const;
    void ClickPart(const TWin &main, const TPart &part);

    // events
    void MainEvent(const TWin &main);
    void DialogEvent(const TWin &dialog);
    void MenuEvent(const TWin &menu, bool dialogOpen);
    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(FRng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(FRng); }

    TOptions FOptions;
    std::mt19937 FRng;
    TStats FStats;
    Display *FDisplay = nullptr;
    Window FRoot = 0;
    fs::path FSandbox;
    fs::path FLog;
    pid_t FGame = -1;
    Window FMain = 0;
    long FInstanceEvents = 0;
    long FInstanceMemStart = 0;
    long FInstanceRssStart = 0;
    long FPingSerial = 0;
    std::streamoff FLogRead = 0; // the game's output up to here is read
    std::vector<TPart> FParts;   // of its latest geometry report
    std::set<std::string> FButtons, FPressed; // every toolbar button reported; those pressed
    std::map<std::string, long> FSeen; // dialogs and menus by kind and title, for --verbose
};

int IgnoreXErrors(Display *, XErrorEvent *) { return 0; } // windows vanish while we look at them

long TMonkey::CardinalProp(Window w, Atom prop)
{
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    long value = -1;
    if (XGetWindowProperty(FDisplay, w, prop, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
        data && n == 1 && format == 32)
        value = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return value;
}

std::string TMonkey::WindowType(Window w)
{
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    std::string result;
    if (XGetWindowProperty(FDisplay, w, A("_NET_WM_WINDOW_TYPE"), 0, 1, False, XA_ATOM, &type, &format, &n, &after,
                           &data) == Success &&
        data && n >= 1) {
        if (char *name = XGetAtomName(FDisplay, *reinterpret_cast<Atom *>(data))) {
            result = name;
            XFree(name);
        }
    }
    if (data)
        XFree(data);
    const std::string prefix = "_NET_WM_WINDOW_TYPE_";
    if (result.rfind(prefix, 0) == 0)
        result.erase(0, prefix.size());
    return result;
}

std::string TMonkey::Title(Window w)
{
    char *name = nullptr;
    std::string result;
    if (XFetchName(FDisplay, w, &name) && name)
        result = name;
    if (name)
        XFree(name);
    return result;
}

// The game's viewable top-level windows, bottom to top.
std::vector<TWin> TMonkey::GameWindows()
{
    std::vector<TWin> result;
    Window rootRet, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(FDisplay, FRoot, &rootRet, &parent, &children, &n))
        return result;
    const Atom pidAtom = A("_NET_WM_PID");
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(FDisplay, children[i], &a) || a.map_state != IsViewable)
            continue;
        if (CardinalProp(children[i], pidAtom) != FGame)
            continue;
        result.push_back({children[i], a.x, a.y, a.width, a.height, a.override_redirect != 0, WindowType(children[i])});
    }
    if (children)
        XFree(children);
    return result;
}

void TMonkey::MoveTo(int x, int y)
{
    XTestFakeMotionEvent(FDisplay, -1, x, y, CurrentTime);
    ++FStats.inputs;
}

void TMonkey::Button(unsigned button, bool down)
{
    XTestFakeButtonEvent(FDisplay, button, down, CurrentTime);
    ++FStats.inputs;
}

void TMonkey::Key(KeySym sym, bool down)
{
    const KeyCode code = XKeysymToKeycode(FDisplay, sym);
    if (!code)
        return;
    XTestFakeKeyEvent(FDisplay, code, down, CurrentTime);
    ++FStats.inputs;
}

void TMonkey::Tap(KeySym sym)
{
    Key(sym, true);
    Key(sym, false);
}

void TMonkey::Click(int x, int y, unsigned button)
{
    MoveTo(x, y);
    Button(button, true);
    Button(button, false);
}

// A WM_PROTOCOLS message, as a window manager sends it.
void TMonkey::SendProtocol(Window w, const char *protocol, long data1)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = A("WM_PROTOCOLS");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(A(protocol));
    e.xclient.data.l[1] = data1;
    e.xclient.data.l[2] = static_cast<long>(w);
    XSendEvent(FDisplay, w, False, NoEventMask, &e);
}

void TMonkey::CloseWindow(Window w)
{
    SendProtocol(w, "WM_DELETE_WINDOW", CurrentTime);
    ++FStats.inputs;
}

// Without a window manager nobody gives the keyboard focus to a window: do
// what a click on its title would.
void TMonkey::Focus(Window w)
{
    XSetInputFocus(FDisplay, w, RevertToPointerRoot, CurrentTime);
}

// _NET_WM_PING to the main window; the game's main thread sends it back to
// the root window. Returns false when no answer came within seconds.
bool TMonkey::Ping(double seconds, double *took)
{
    const long serial = ++FPingSerial;
    SendProtocol(FMain, "_NET_WM_PING", serial);
    XFlush(FDisplay);
    ++FStats.pings;
    const auto start = TClock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    const int fd = ConnectionNumber(FDisplay);
    while (TClock::now() < deadline) {
        while (XPending(FDisplay)) {
            XEvent r;
            XNextEvent(FDisplay, &r);
            if (r.type == ClientMessage && r.xclient.message_type == A("WM_PROTOCOLS") &&
                static_cast<Atom>(r.xclient.data.l[0]) == A("_NET_WM_PING") && r.xclient.data.l[1] == serial) {
                *took = std::chrono::duration<double>(TClock::now() - start).count();
                return true;
            }
        }
        if (!GameAlive())
            return false;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 50000};
        select(fd + 1, &set, nullptr, nullptr, &tv);
    }
    *took = seconds;
    return false;
}

void TMonkey::Screenshot(const fs::path &file)
{
    XWindowAttributes a;
    XGetWindowAttributes(FDisplay, FRoot, &a);
    XImage *img = XGetImage(FDisplay, FRoot, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img)
        return;
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << a.width << ' ' << a.height << "\n255\n";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            const char rgb[3] = {char((p & img->red_mask) >> 16), char((p & img->green_mask) >> 8),
                                 char(p & img->blue_mask)};
            out.write(rgb, 3);
        }
    XDestroyImage(img);
}

// A sanitizer report in the game's output that counts.
bool TMonkey::ReportInLog()
{
    std::ifstream in(FLog);
    std::string line;
    bool report = false;
    while (std::getline(in, line) && !report)
        report = line.find("ERROR: AddressSanitizer") != std::string::npos ||
                 line.find("ERROR: LeakSanitizer") != std::string::npos ||
                 line.find("runtime error:") != std::string::npos ||
                 line.find("UndefinedBehaviorSanitizer") != std::string::npos;
    if (!report || FOptions.reports.empty())
        return report;
    const pid_t judge = fork();
    if (judge == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execl(FOptions.reports.c_str(), FOptions.reports.c_str(), FLog.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    return judge < 0 || waitpid(judge, &status, 0) != judge || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

long TMonkey::MemoryKb(const char *field)
{
    std::ifstream in("/proc/" + std::to_string(FGame) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

// The game's latest geometry report, from the lines its output gained since
// the last call; a line still being written waits for the next.
void TMonkey::ReadGeometry()
{
    std::ifstream in(FLog, std::ios::binary);
    in.seekg(FLogRead);
    std::string line;
    while (std::getline(in, line) && !in.eof()) {
        FLogRead += std::streamoff(line.size()) + 1;
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word != "geometry:")
            continue;
        FParts.clear();
        TPart p;
        while (words >> p.name >> p.x >> p.y >> p.w >> p.h) {
            FParts.push_back(p);
            if (p.name != "Scene")
                FButtons.insert(p.name);
        }
    }
}

const TPart *TMonkey::Part(const std::string &name) const
{
    for (const TPart &p : FParts)
        if (p.name == name)
            return &p;
    return nullptr;
}

void TMonkey::ClickPart(const TWin &main, const TPart &part)
{
    Click(main.x + part.x + part.w / 2, main.y + part.y + part.h / 2);
}

// Saves what shows the fault: seed, event number, the game's output, a screenshot.
void TMonkey::Failure(const char *what)
{
    const std::string stem = "monkey-" + std::to_string(FOptions.seed) + "-" + std::to_string(FStats.events) + "-" + what;
    const fs::path dir = fs::absolute(FOptions.out);
    fs::create_directories(dir);
    std::ofstream(dir / (stem + ".txt")) << "seed " << FOptions.seed << "\nevent " << FStats.events << "\nfault " << what
                                         << "\nrerun: monkey --events " << FStats.events + 1 << " --seed " << FOptions.seed
                                         << (FOptions.noExit ? " --no-exit" : "") << "\n";
    std::error_code ec;
    fs::copy_file(FLog, dir / (stem + ".log"), fs::copy_options::overwrite_existing, ec);
    Screenshot(dir / (stem + ".ppm"));
    std::fprintf(stderr, "monkey: %s at event %ld (seed %u); saved %s/%s.*\n", what, FStats.events, FOptions.seed,
                 dir.c_str(), stem.c_str());
}

// The game ended with status. expected: by our own Exit or close.
bool TMonkey::Finished(int status, bool expected)
{
    FGame = -1;
    FMain = 0;
    const bool report = ReportInLog();
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (report) {
        ++FStats.reports;
        Failure("sanitizer-report");
        if (FOptions.verbose) {
            std::ifstream in(FLog);
            std::fprintf(stderr, "%s\n", std::string(std::istreambuf_iterator<char>(in), {}).c_str());
        }
    } else if (!clean) {
        ++FStats.crashes;
        Failure("crash");
    } else if (expected) {
        ++FStats.exits;
    }
    return !report && clean;
}

bool TMonkey::GameAlive()
{
    if (FGame <= 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(FGame, &status, WNOHANG);
    if (r == 0)
        return true;
    if (r == FGame) {
        // Only the Exit button ends the game on purpose; Finished() tells a
        // clean end from a fault.
        Finished(status, true);
    }
    return false;
}

bool TMonkey::StartGame()
{
    ++FStats.starts;
    FLog = FSandbox / ("game-" + std::to_string(FStats.starts) + ".log");
    const fs::path exe = FSandbox / "app" / fs::path(FOptions.exe).filename();
    FGame = fork();
    if (FGame == 0) {
        const int fd = ::open(FLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        const fs::path home = FSandbox / "home";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (FSandbox / "runtime").c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        unsetenv("DESKTOP_SESSION");
        unsetenv("BROWSER");
        const std::string path = (FSandbox / "bin").string() + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
        setenv("PATH", path.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("TRQ_PRINT_GEOMETRY", "1", 1);
        chdir((FSandbox / "app").c_str());
        execl(exe.c_str(), exe.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    FInstanceEvents = 0;
    FLogRead = 0;
    FParts.clear();
    const auto deadline = TClock::now() + std::chrono::duration<double>(FOptions.startSeconds);
    while (TClock::now() < deadline) {
        if (!GameAlive()) {
            std::fprintf(stderr, "monkey: the game ended while starting\n");
            return false;
        }
        for (const TWin &w : GameWindows())
            if (!w.overrideRedirect && w.type != "DIALOG" && w.w > 300 && w.h > 300) {
                FMain = w.id;
                double took;
                if (!Ping(FOptions.startSeconds, &took))
                    return false;
                ReadGeometry();
                if (!Part("act_new"))
                    break; // the report is not out yet
                FInstanceMemStart = MemoryKb("VmHWM");
                FInstanceRssStart = MemoryKb("VmRSS");
                // A game from the start: the rare New of the random events
                // would otherwise leave most of the time without one.
                ClickPart(w, *Part("act_new"));
                Flush();
                return true;
            }
        usleep(100000); // waiting for the window and its report, with a deadline
    }
    ++FStats.hangs;
    Failure("no-window");
    return false;
}

// Closes the game as a user would (dialogs first, then the main window) and
// checks how it ended.
bool TMonkey::StopGame()
{
    if (!GameAlive())
        return true;
    const auto deadline = TClock::now() + std::chrono::duration<double>(FOptions.startSeconds);
    while (TClock::now() < deadline) {
        if (!GameAlive())
            return true; // Finished() has judged the end
        bool dialog = false;
        for (const TWin &w : GameWindows())
            if (w.id != FMain && !w.overrideRedirect) {
                CloseWindow(w.id);
                dialog = true;
            }
        if (!dialog)
            CloseWindow(FMain);
        Flush();
        usleep(100000); // waiting for the game to end, with a deadline
    }
    ++FStats.hangs;
    Failure("no-exit");
    kill(FGame, SIGKILL);
    waitpid(FGame, nullptr, 0);
    FGame = -1;
    return false;
}

void TMonkey::MainEvent(const TWin &main)
{
    ReadGeometry();
    // The 3-D view; the whole window until the report names it.
    const TPart view = Part("Scene") ? *Part("Scene") : TPart{"", 0, 0, main.w, main.h};
    auto viewX = [&] { return main.x + view.x + Pick(0, std::max(1, view.w) - 1); };
    auto viewY = [&] { return main.y + view.y + Pick(0, std::max(1, view.h) - 1); };
    auto drag = [&](unsigned button) {
        MoveTo(viewX(), viewY());
        Button(button, true);
        const int steps = Pick(2, 12);
        for (int i = 0; i < steps; ++i)
            MoveTo(viewX(), viewY());
        Button(button, false);
    };
    static const KeySym keys[] = {XK_Return, XK_Escape, XK_F1,    XK_Left,  XK_Right,    XK_Up,   XK_Down,
                                  XK_space,  XK_Tab,    XK_a,     XK_z,     XK_BackSpace, XK_Home, XK_Page_Up,
                                  XK_KP_Enter};
    const int roll = Pick(0, 99);
    if (roll < 25) { // steer: a few moves over the box
        const int steps = Pick(1, 6);
        for (int i = 0; i < steps; ++i)
            MoveTo(viewX(), viewY());
    } else if (roll < 35) {
        Click(viewX(), viewY());
    } else if (roll < 50) { // pick up or drop
        MoveTo(viewX(), viewY());
        Key(XK_Control_L, true);
        Button(1, true);
        Button(1, false);
        Key(XK_Control_L, false);
    } else if (roll < 57) {
        drag(1);
    } else if (roll < 62) {
        drag(3);
    } else if (roll < 67) {
        MoveTo(viewX(), viewY());
        const unsigned wheel = Chance(0.5) ? 4 : 5;
        for (int i = Pick(1, 5); i > 0; --i) {
            Button(wheel, true);
            Button(wheel, false);
        }
    } else if (roll < 80) {
        Focus(main.id);
        const KeySym k = keys[Pick(0, int(std::size(keys)) - 1)];
        if (Chance(0.1)) { // with a modifier now and then
            const KeySym mod = Chance(0.5) ? XK_Control_L : XK_Shift_L;
            Key(mod, true);
            Tap(k);
            Key(mod, false);
        } else {
            Tap(k);
        }
    } else if (roll < 95 && !FButtons.empty()) { // a toolbar button; Exit rarely, it ends the game
        std::vector<const TPart *> buttons;
        int total = 0;
        for (const TPart &p : FParts)
            if (p.name != "Scene") {
                buttons.push_back(&p);
                total += ButtonWeights.count(p.name) ? ButtonWeights.at(p.name) : 3;
            }
        if (buttons.empty())
            return; // hidden just now
        int pick = Pick(0, total - 1);
        const TPart *b = nullptr;
        for (const TPart *p : buttons) {
            b = p;
            pick -= ButtonWeights.count(p->name) ? ButtonWeights.at(p->name) : 3;
            if (pick < 0)
                break;
        }
        if (b->name == "act_exit" && (FOptions.noExit || !Chance(0.2)) && Part("act_new")) // about once in 2,500 events
            b = Part("act_new");
        FPressed.insert(b->name);
        if (FOptions.verbose)
            ++FSeen["button " + b->name];
        ClickPart(main, *b);
    } else { // anywhere in the window, panel and toolbar included
        int x = Pick(0, main.w - 1);
        const int y = Pick(0, main.h - 1);
        const TPart *exit = Part("act_exit");
        if (FOptions.noExit && exit && exit->Contains(x, y))
            x = exit->x + exit->w; // not on Exit
        Click(main.x + x, main.y + y, Chance(0.8) ? 1 : 3);
    }
}

// Dialogs get only what cannot leave the game's folder: letters, Enter,
// Escape and a close. No pointer (a file dialog's folder list and buttons
// lead elsewhere), no arrows, Tab or Backspace (they too change the folder).
void TMonkey::DialogEvent(const TWin &dialog)
{
    ++FStats.dialogs;
    if (FOptions.verbose)
        ++FSeen[dialog.type + " \"" + Title(dialog.id) + "\""];
    const int roll = Pick(0, 99);
    if (roll < 35) {
        CloseWindow(dialog.id);
        return;
    }
    Focus(dialog.id);
    if (roll < 65) {
        Tap(XK_Escape);
        return;
    }
    for (int i = Pick(0, 8); i > 0; --i)
        Tap(XK_a + Pick(0, 25));
    Tap(XK_Return);
}

// A popup with no dialog open (the language menu; tooltips never come here)
// gets a click on one of its items or an Escape; while a dialog is open (a
// file name completer) only an Escape.
void TMonkey::MenuEvent(const TWin &menu, bool dialogOpen)
{
    ++FStats.menus;
    if (FOptions.verbose)
        ++FSeen["popup " + std::to_string(menu.w) + "x" + std::to_string(menu.h)];
    if (!dialogOpen && Chance(0.85)) {
        Click(menu.x + Pick(4, std::max(4, menu.w - 5)), menu.y + Pick(4, std::max(4, menu.h - 5)));
        return;
    }
    Focus(menu.id);
    Tap(XK_Escape);
}

int TMonkey::Run()
{
    FDisplay = XOpenDisplay(nullptr);
    if (!FDisplay) {
        std::fprintf(stderr, "monkey: no X display (run under xvfb-run)\n");
        return 2;
    }
    int ev, err, major, minor;
    if (!XTestQueryExtension(FDisplay, &ev, &err, &major, &minor)) {
        std::fprintf(stderr, "monkey: the X server has no XTest extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);
    FRoot = DefaultRootWindow(FDisplay);
    // The game answers a ping to the root window with StructureNotifyMask.
    XSelectInput(FDisplay, FRoot, StructureNotifyMask);

    // The sandbox: a copy of the game's folder, its own home and an xdg-open
    // that only notes what it was given.
    std::string tmpl = (fs::temp_directory_path() / "trq-monkey-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("monkey: mkdtemp");
        return 2;
    }
    FSandbox = tmpl;
    const fs::path exe = fs::absolute(FOptions.exe);
    fs::create_directories(FSandbox / "app");
    fs::copy_file(exe, FSandbox / "app" / exe.filename());
    for (const char *sub : {"Language", "help"})
        if (fs::is_directory(exe.parent_path() / sub))
            fs::copy(exe.parent_path() / sub, FSandbox / "app" / sub, fs::copy_options::recursive);
    for (const char *sub : {"home/.config", "home/.local/share", "home/.cache", "bin"})
        fs::create_directories(FSandbox / sub);
    fs::create_directories(FSandbox / "runtime");
    fs::permissions(FSandbox / "runtime", fs::perms::owner_all);
    {
        std::ofstream stub(FSandbox / "bin" / "xdg-open");
        stub << "#!/bin/sh\necho \"$@\" >> \"$(dirname \"$0\")/../opened.log\"\n";
    }
    fs::permissions(FSandbox / "bin" / "xdg-open", fs::perms::owner_all);

    bool ok = StartGame();
    auto mainSeen = TClock::now();
    while (ok && FStats.events < FOptions.events) {
        if (!GameAlive()) {
            // It ended between events: by the Exit button when clean.
            if (FStats.crashes || FStats.reports)
                break;
            ok = StartGame();
            mainSeen = TClock::now();
            continue;
        }
        std::vector<TWin> wins = GameWindows();
        std::optional<TWin> main, dialog, menu;
        for (const TWin &w : wins) {
            if (w.id == FMain)
                main = w;
            else if (w.overrideRedirect) {
                if (w.type != "TOOLTIP")
                    menu = w; // the topmost
            } else
                dialog = w;
        }
        if (!main) { // closing or not yet shown again: wait, with a deadline
            if (TClock::now() - mainSeen > std::chrono::duration<double>(FOptions.startSeconds)) {
                ++FStats.hangs;
                Failure("no-window");
                break;
            }
            double took;
            Ping(FOptions.hangSeconds, &took);
            continue;
        }
        mainSeen = TClock::now();
        if (menu && !dialog)
            MenuEvent(*menu, false);
        else if (dialog)
            DialogEvent(*dialog);
        else
            MainEvent(*main);
        Flush();
        ++FStats.events;
        ++FInstanceEvents;

        double took = 0;
        if (!Ping(FOptions.hangSeconds, &took)) {
            if (FGame <= 0) { // ended: judged in Finished()
                if (FStats.crashes || FStats.reports)
                    break;
                ok = StartGame();
                continue;
            }
            ++FStats.hangs;
            Failure("hang");
            kill(FGame, SIGKILL);
            waitpid(FGame, nullptr, 0);
            FGame = -1;
            break;
        }
        FStats.slowestPing = std::max(FStats.slowestPing, took);
        if (FInstanceEvents > FStats.bestEvents) {
            FStats.bestEvents = FInstanceEvents;
            FStats.memStartKb = FInstanceMemStart;
            FStats.memEndKb = MemoryKb("VmHWM");
            FStats.rssStartKb = FInstanceRssStart;
            FStats.rssEndKb = MemoryKb("VmRSS");
        }
        FStats.peakKb = std::max(FStats.peakKb, MemoryKb("VmHWM"));
        if (FOptions.verbose && FStats.events % 1000 == 0)
            std::fprintf(stderr, "monkey: %ld events, VmRSS %ld kB, VmHWM %ld kB\n", FStats.events, MemoryKb("VmRSS"),
                         MemoryKb("VmHWM"));
    }
    if (FGame > 0)
        StopGame();

    std::error_code ec;
    if (!FStats.crashes && !FStats.hangs && !FStats.reports)
        fs::remove_all(FSandbox, ec);
    else
        std::fprintf(stderr, "monkey: the game's folder is kept in %s\n", FSandbox.c_str());
    XCloseDisplay(FDisplay);
    if (FOptions.verbose)
        for (const auto &[what, count] : FSeen)
            std::fprintf(stderr, "monkey: %ld actions on %s\n", count, what.c_str());
    const bool green = ok && !FStats.crashes && !FStats.hangs && !FStats.reports && FStats.events >= FOptions.events;
    std::printf("monkey: %s seed=%u events=%ld inputs=%ld crashes=%d hangs=%d sanitizer_reports=%d starts=%d "
                "exits=%d dialog_actions=%ld menu_actions=%ld slowest_answer=%.2fs "
                "longest_instance_events=%ld peak_mem_at_start=%ldMB peak_mem_at_end=%ldMB rss_at_start=%ldMB rss_at_end=%ldMB "
                "peak_mem_max=%ldMB buttons_pressed=%zu/%zu\n",
                green ? "ok" : "FAILED", FOptions.seed, FStats.events, FStats.inputs, FStats.crashes, FStats.hangs, FStats.reports, FStats.starts,
                FStats.exits, FStats.dialogs, FStats.menus, FStats.slowestPing, FStats.bestEvents, FStats.memStartKb / 1024, FStats.memEndKb / 1024,
                FStats.rssStartKb / 1024, FStats.rssEndKb / 1024, FStats.peakKb / 1024, FPressed.size(), FButtons.size());
    return green ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--exe") && hasValue)
            o.exe = argv[++i];
        else if (!std::strcmp(argv[i], "--events") && hasValue)
            o.events = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--seed") && hasValue)
            o.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (!std::strcmp(argv[i], "--out") && hasValue)
            o.out = argv[++i];
        else if (!std::strcmp(argv[i], "--hang-seconds") && hasValue)
            o.hangSeconds = std::strtod(argv[++i], nullptr);
        else if (!std::strcmp(argv[i], "--reports") && hasValue)
            o.reports = argv[++i];
        else if (!std::strcmp(argv[i], "--no-exit"))
            o.noExit = true;
        else if (!std::strcmp(argv[i], "--verbose"))
            o.verbose = true;
        else {
            std::fprintf(stderr, "usage: monkey --exe PATH --events N --seed S [--out DIR] [--hang-seconds 5] "
                                 "[--reports COMMAND] [--no-exit] [--verbose]\n");
            return 2;
        }
    }
    if (o.exe.empty() || o.events < 0) {
        std::fprintf(stderr, "monkey: --exe PATH and --events N are needed\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    return TMonkey(o).Run();
}
