// Benchmark of the program with a generated plan (10,000 tasks unless told otherwise): its
// start-up on an X server of its own until the window shows the plan and until its first
// recalculation is done, the program's resident memory, one refresh of the tree view with the
// top level, with 1,000 rows open and after a title changed, and the time from an editor's OK
// and from an Undo to the new dates in the tree, on this plan and on a plan of ten tasks.
#include "AppOmvariDiary/diary/base/diarysettings.h"
#include "AppOmvariDiary/diary/entry/diaryentry.h"
#include "AppOmvariDiary/diary/entry/entryproperties.h"
#include "AppOmvariDiary/diary/entry/entryspent.h"
#include "AppOmvariDiary/diary/entry/entrytime.h"
#include "AppOmvariDiary/diary/plan/diary.h"
#include "AppOmvariDiary/diary/plan/diaryfunctions.h"
#include "AppOmvariDiary/qt/editor/diaryentryqt.h"
#include "AppOmvariDiary/qt/views/diarytreeqt.h"
#include "AppOmvariDiary/qt/window/diarymainqt.h"
#include "AppOmvariDiary/qt/window/diarymainqtform.h"
#include "LibCore/error/overror.h"
#include "LibCore/fileutils/ovfileutils.h"
#include "LibCore/param/ovparam.h"
#include "LibDatabase/db/object/ovdbconstants.h"
#include "bench/benchparams.h"
#include "tests/AppOmvariDiary/scheduleworkload.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Omvari;

namespace {

using Clock = std::chrono::steady_clock;
int taskCount = 10000;
int startRuns = 7; // three for plans above 10,000 tasks
constexpr int refreshRuns = 9;
constexpr int openRows = 1000;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

template <class F> double timed(F&& work)
{
    const auto start = Clock::now();
    work();
    return secondsSince(start);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A plan that commits its set-up as after opening a file.
class OpenedPlan : public Diary
{
public:
    OpenedPlan() { setLoaded(true); }
};

// The reference of every figure: the plan file read line by line, best of three.
double getlineSeconds(const std::string& file)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        size_t parts = 0;
        best = std::min(best, timed([&] {
            std::ifstream in(file, std::ios::binary);
            std::string line;
            while (std::getline(in, line))
                parts += line.find('!', 1) == std::string::npos ? 0 : 1;
        }));
        if (parts == 0)
            return -1;
    }
    return best;
}

// A field of /proc/<pid>/status in MB ("VmRSS" now, "VmHWM" the highest so far).
double residentMegabytes(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atof(line.c_str() + prefix.size()) / 1024.0;
    }
    return 0;
}

// The processor time of the process so far, in clock ticks.
long processorTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    // After the name: state, then fields 4 to 13, then utime and stime.
    const char* rest = text.c_str() + close + 2;
    long fields[13] = {};
    char state = 0;
    if (std::sscanf(rest, "%c %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld", &state, &fields[0],
            &fields[1], &fields[2], &fields[3], &fields[4], &fields[5], &fields[6], &fields[7],
            &fields[8], &fields[9], &fields[10], &fields[11])
        != 13)
        return -1;
    return fields[10] + fields[11];
}

// Waits until the process has used no processor time for a whole second (up to five minutes);
// the seconds from start to the last time it was seen busy.
double waitIdle(pid_t pid, Clock::time_point start = Clock::now())
{
    long last = processorTicks(pid);
    int quiet = 0;
    double busy = secondsSince(start);
    for (int i = 0; i < 3000 && quiet < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long now = processorTicks(pid);
        quiet = now == last ? quiet + 1 : 0;
        if (now != last)
            busy = secondsSince(start);
        last = now;
    }
    return busy;
}

pid_t spawn(
    const std::vector<std::string>& args, const std::vector<std::string>& env, const char* output)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& one : env)
        envp.push_back(const_cast<char*>(one.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output, O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    return failed ? -1 : pid;
}

// This environment without the display, home and XDG folders, with the ones given.
std::vector<std::string> environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> out;
    for (char** one = environ; *one; ++one) {
        const std::string text = *one;
        bool dropped = false;
        for (const char* name : { "DISPLAY=", "HOME=", "XDG_", "QT_QPA_PLATFORM=", "WAYLAND_" })
            dropped = dropped || text.compare(0, std::strlen(name), name) == 0;
        if (!dropped)
            out.push_back(text);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

// An X server of the benchmark's own at 1920 x 1080 x 24; stopped with the object.
// It does not reset when its last client leaves, so every program started on it connects.
class OwnXServer
{
public:
    OwnXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::vector<char*> argv;
        const std::string fd = std::to_string(fds[1]);
        const char* args[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
            "-nolisten", "tcp", "-noreset" };
        for (const char* arg : args)
            argv.push_back(const_cast<char*>(arg));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&files, fds[0]);
        if (posix_spawnp(&m_pid, "Xvfb", &files, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
        close(fds[1]);
        const std::string number = readLine(fds[0]);
        close(fds[0]);
        const std::string display = ":" + std::to_string(std::atoi(number.c_str()));
        if (!number.empty() && accepts(display))
            m_display = display;
    }
    ~OwnXServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& display() const { return m_display; }

private:
    // The server writes its display number and the newline apart, and stops when the newline
    // finds the pipe closed: the pipe stays open until the line's end (or the server's).
    static std::string readLine(int fd)
    {
        std::string line;
        char one = 0;
        for (;;) {
            const ssize_t got = read(fd, &one, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || one == '\n')
                return line;
            line += one;
        }
    }

    // The display is handed out only once it has accepted a connection of ours, so that a
    // program started on it at once finds it.  Only a server that ends, or neither answers nor
    // ends for ten minutes (a hang), is given up.
    bool accepts(const std::string& display)
    {
        const auto hung = Clock::now() + std::chrono::minutes(10);
        while (m_pid > 0 && Clock::now() < hung) {
            xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
            const bool accepted = !xcb_connection_has_error(connection);
            xcb_disconnect(connection);
            if (accepted)
                return true;
            if (waitpid(m_pid, nullptr, WNOHANG) != 0)
                m_pid = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

// The X server's side of one start: the first top-level window mapped, then pings through the
// window-manager protocol, which the program answers only from its event loop.
class StartWatch
{
public:
    explicit StartWatch(const std::string& display)
        : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // The maps of top-level windows, and the pings' answers, which go to the root window.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        xcb_flush(m_connection);
    }
    ~StartWatch() { xcb_disconnect(m_connection); }
    bool usable() const { return m_root != 0; }

    struct Result
    {
        double mapped = -1; // seconds from the start to the window mapped
        double ready = -1; // to the first answer after the plan's load kept the program busy
        xcb_window_t window = 0;
    };

    // Watches from start; a ping answered more than a tenth of a second late marks the end of
    // the load: the window then shows the plan with its first refresh done, and the program
    // waits on its events again.
    Result watch(Clock::time_point start)
    {
        Result result;
        std::map<uint32_t, Clock::time_point> sent;
        uint32_t next = 1;
        auto lastPing = Clock::now();
        double firstAnswer = -1;
        while (secondsSince(start) < 120) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const int type = event->response_type & 0x7f;
                if (type == XCB_MAP_NOTIFY && result.window == 0) {
                    auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (map->event == m_root && !map->override_redirect) {
                        result.window = map->window;
                        result.mapped = secondsSince(start);
                    }
                } else if (type == XCB_CLIENT_MESSAGE) {
                    auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    const auto found = sent.find(message->data.data32[1]);
                    if (message->data.data32[0] == m_ping && found != sent.end()) {
                        const double late
                            = std::chrono::duration<double>(Clock::now() - found->second).count();
                        if (firstAnswer < 0)
                            firstAnswer = secondsSince(start);
                        if (late > 0.1 && result.ready < 0)
                            result.ready = secondsSince(start);
                        sent.erase(found);
                    }
                }
                std::free(event);
            }
            if (result.ready >= 0)
                return result;
            if (result.window != 0 && secondsSince(lastPing) > 0.005) {
                ping(result.window, next);
                sent[next++] = lastPing = Clock::now();
            }
            // Answered at once for a second after the map: a plan too small to keep it busy.
            if (firstAnswer >= 0 && result.mapped >= 0 && secondsSince(start) > result.mapped + 1
                && sent.size() < 3) {
                result.ready = firstAnswer;
                return result;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return result;
    }

    // Presses the key with the modifiers in the window, as the keyboard would.
    void press(xcb_window_t window, xcb_keycode_t code, uint16_t modifiers)
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        for (const uint8_t type : { XCB_KEY_PRESS, XCB_KEY_RELEASE }) {
            xcb_key_press_event_t event;
            std::memset(&event, 0, sizeof event);
            event.response_type = type;
            event.detail = code;
            event.root = m_root;
            event.event = window;
            event.state = modifiers;
            event.same_screen = 1;
            xcb_send_event(m_connection, 0, window,
                type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                reinterpret_cast<const char*>(&event));
        }
        xcb_flush(m_connection);
    }

    // The key that types keysym without a modifier; 0 when none does.
    xcb_keycode_t keycode(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr);
        xcb_keycode_t code = 0;
        if (reply) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
            for (int i = 0; i < count && code == 0; ++i) {
                if (syms[i * reply->keysyms_per_keycode] == keysym)
                    code = static_cast<xcb_keycode_t>(setup->min_keycode + i);
            }
            std::free(reply);
        }
        return code;
    }

private:
    void ping(xcb_window_t window, uint32_t serial)
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = m_protocols;
        event.data.data32[0] = m_ping;
        event.data.data32[1] = serial; // the time field, which the answer carries back
        event.data.data32[2] = window;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t out = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return out;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
};

int fail(const char* what)
{
    std::fprintf(stderr, "%s failed\n", what);
    return 1;
}

// The generated plan, marked set up so that no first-run greeting waits for an answer.
int makePlan(const std::string& file, int tasks)
{
    Diary::setProject(true);
    OpenedPlan plan;
    ScheduleWorkload::buildPlan(
        plan, ScheduleWorkload::makeWorkload(tasks, std::max(10, tasks / 1000)));
    plan.getSettings().setSetUp(true);
    plan.setFileName(file);
    plan.setBackupCount(0);
    return isError(plan.saveDatabase(false, false)) ? fail("save") : 0;
}

// The program started on the display in a fresh home folder, several times.
int measureStart(const std::string& program, const std::string& file, double reference)
{
    OwnXServer server;
    if (server.display().empty())
        return fail("Xvfb");
    StartWatch watch(server.display());
    if (!watch.usable())
        return fail("the X connection");
    std::vector<double> mapped;
    std::vector<double> ready;
    std::vector<double> recalculated;
    double rssStarted = 0, hwmStarted = 0, rssRecalculated = 0, hwmRecalculated = 0;
    for (int run = 0; run < startRuns; ++run) {
        QTemporaryDir home;
        const std::string log = home.filePath("program.log").toStdString();
        // A fresh home that already chose auto-save, as after the user's first plan: otherwise
        // the program asks about it before its first refresh.
        QDir(home.path()).mkpath(".config");
        std::ofstream(home.filePath(".config/OmvariProject.cfg").toStdString())
            << "System=AutoSave=1\n";
        const auto env = environment({ "HOME=" + home.path().toStdString(),
            "DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb", "QT_XCB_GL_INTEGRATION=none" });
        const auto start = Clock::now();
        const pid_t pid = spawn({ program, file }, env, log.c_str());
        if (pid <= 0)
            return fail("the program's start");
        const StartWatch::Result result = watch.watch(start);
        if (result.ready < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            std::fprintf(stderr, "see %s\n", log.c_str());
            return fail("the wait for the window");
        }
        mapped.push_back(result.mapped);
        ready.push_back(result.ready);
        // The start's own recalculation may still run on: its end is the quiet process.
        recalculated.push_back(waitIdle(pid, start));
        if (run == startRuns - 1) {
            rssStarted = residentMegabytes(pid, "VmRSS");
            hwmStarted = residentMegabytes(pid, "VmHWM");
            // Recalculate: Shift+F5.
            watch.press(result.window, watch.keycode(0xffc2), XCB_MOD_MASK_SHIFT);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            waitIdle(pid);
            rssRecalculated = residentMegabytes(pid, "VmRSS");
            hwmRecalculated = residentMegabytes(pid, "VmHWM");
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    std::printf("start-up on %s, %d runs: window mapped after %.2f s best, %.2f s median; "
                "plan shown after %.2f s best, %.2f s median = %.0fx getline; first "
                "recalculation done after %.2f s best, %.2f s median\n",
        server.display().c_str(), startRuns, *std::min_element(mapped.begin(), mapped.end()),
        median(mapped), *std::min_element(ready.begin(), ready.end()), median(ready),
        median(ready) / reference, *std::min_element(recalculated.begin(), recalculated.end()),
        median(recalculated));
    std::printf("resident memory: %.0f MB after the start (%.0f MB at the highest), %.0f MB after "
                "a recalculation (%.0f MB at the highest)\n",
        rssStarted, hwmStarted, rssRecalculated, hwmRecalculated);
    return 0;
}

class ProductHooks : public DiaryFunctions
{
public:
    std::string getBaselineAction(bool withDate) override
    {
        return withDate ? "BaselineDate" : "BaselineHours";
    }
};

int visibleRows(const QTreeWidget* tree)
{
    int rows = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree), QTreeWidgetItemIterator::All);
         *it; ++it) {
        bool shown = true;
        for (QTreeWidgetItem* up = (*it)->parent(); up && shown; up = up->parent())
            shown = up->isExpanded();
        rows += shown ? 1 : 0;
    }
    return rows;
}

// A project window over the plan of that file, shown with its tree tab current; 0, or the
// failure's exit code.
int showPlanWindow(const std::string& file, ProductHooks& hooks, Diary*& plan, DiaryMainQt*& window)
{
    Diary::setProject(true);
    plan = new Diary();
    DiaryMainQt::planDocuments().add(plan);
    // Auto-save chosen already: no question before the first refresh.
    if (isError(OVParam::instance()->setSystemValue(OVDBConst::AutoSaveKey, "1")))
        return fail("the auto-save setting");
    window = new DiaryMainQt(plan, &hooks, true);
    if (isError(window->openOrCreate(file, DiaryMainQt::OpenExisting)))
        return fail("open");
    window->resize(1900, 1000);
    if (isError(window->showWindow()))
        return fail("show");
    const Ui_DiaryMainQt& ui = window->form();
    ui.mainTab->setCurrentWidget(ui.treeTab);
    return 0;
}

// The window over the plan in this process: the tree tab's refresh, timed.
int measureRefresh(int argc, char** argv, const std::string& file, double reference)
{
    QApplication app(argc, argv);
    ProductHooks hooks;
    Diary* plan = nullptr;
    DiaryMainQt* window = nullptr;
    if (const int status = showPlanWindow(file, hooks, plan, window))
        return status;
    const Ui_DiaryMainQt& ui = window->form();
    QApplication::processEvents();
    std::printf(
        "checker findings of the plan: %s\n", ScheduleWorkload::checkerFindings(*plan).c_str());
    // change: called before each refresh, outside the time.
    auto refreshes = [&](const std::function<void(int)>& change = nullptr) {
        std::vector<double> times;
        for (int run = 0; run < refreshRuns; ++run) {
            if (change)
                change(run);
            int status = OVErrC_ok;
            times.push_back(timed([&] { status = window->updateWindow(); }));
            if (isError(status))
                return std::vector<double>();
            QApplication::processEvents();
        }
        return times;
    };
    const std::vector<double> top = refreshes();
    const int topRows = visibleRows(ui.treeView);
    // Open groups from the top, ten tasks each and a meeting now and then, for about 1,000 rows:
    // all at once, as each opening asks for a refill of the whole tree.
    for (int i = 0; i < ui.treeView->topLevelItemCount() && i < openRows / 11; ++i)
        ui.treeView->topLevelItem(i)->setExpanded(true);
    QApplication::processEvents();
    const std::vector<double> open = refreshes();
    const int openShown = visibleRows(ui.treeView);
    // A refresh after an edit: one title shown in the tree changes before each, so the rows'
    // texts and the columns' widths are worked out again.
    DiaryEntry* edited = plan->getTopEntry(0);
    const std::string title = edited ? edited->getProps()->getTitle() : std::string();
    const std::vector<double> retitled = refreshes([&](int run) {
        if (edited)
            edited->getProps()->setTitle(title + (run % 2 ? " (edited)" : ""));
    });
    if (top.empty() || open.empty() || retitled.empty() || !edited)
        return fail("refresh");
    std::printf(
        "tree refresh, %d runs: %d rows shown %.1f ms best, %.1f ms median = %.2fx getline; "
        "%d rows shown %.1f ms best, %.1f ms median = %.2fx getline; "
        "the same after a title changed %.1f ms best, %.1f ms median = %.2fx getline\n",
        refreshRuns, topRows, *std::min_element(top.begin(), top.end()) * 1e3, median(top) * 1e3,
        median(top) / reference, openShown, *std::min_element(open.begin(), open.end()) * 1e3,
        median(open) * 1e3, median(open) / reference,
        *std::min_element(retitled.begin(), retitled.end()) * 1e3, median(retitled) * 1e3,
        median(retitled) / reference);
    DiaryMainQt::closeMainWindows();
    return 0;
}

// The tree's row of the entry; null when its parents are closed.
QTreeWidgetItem* rowOf(QTreeWidget* tree, int id)
{
    for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::All); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == id)
            return *it;
    }
    return nullptr;
}

// The row's Start and End; empty when it shows no start.
std::string shownDates(QTreeWidget* tree, int id)
{
    const QTreeWidgetItem* row = rowOf(tree, id);
    if (!row || row->text(1).isEmpty())
        return std::string();
    return (row->text(1) + " - " + row->text(2)).toStdString();
}

struct DatesWait
{
    double seconds = -1; // from the command to other dates than before in the row
    double blank = 0; // of which the row showed no dates
};

// Runs the event loop from start until the row shows dates other than before (at most 90 s).
DatesWait waitForDates(
    QTreeWidget* tree, int id, const std::string& before, Clock::time_point start)
{
    DatesWait wait;
    auto last = Clock::now();
    while (secondsSince(start) < 90) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const std::string now = shownDates(tree, id);
        const auto at = Clock::now();
        if (now.empty())
            wait.blank += std::chrono::duration<double>(at - last).count();
        last = at;
        if (!now.empty() && now != before) {
            wait.seconds = secondsSince(start);
            return wait;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("  the row still shows \"%s\" (before: \"%s\")\n", shownDates(tree, id).c_str(),
        before.c_str());
    return wait;
}

// The window over the plan in this process, its first recalculation taken over; then the
// entry editor's OK on a task given three more days of work, and an Undo of it, each timed to
// the new dates in the task's row of the tree.
int measureDates(int argc, char** argv, const std::string& file, const char* label)
{
    QApplication app(argc, argv);
    ProductHooks hooks;
    Diary* plan = nullptr;
    DiaryMainQt* window = nullptr;
    const auto opening = Clock::now();
    if (const int status = showPlanWindow(file, hooks, plan, window))
        return status;
    const Ui_DiaryMainQt& ui = window->form();
    // As the program's start: the first cycle, then the cycle's timer and the poll that takes
    // the worker's results over.
    if (isError(window->update()))
        return fail("the first cycle");
    window->startTimers(20000);
    while (plan->getRecalcCount() == 0 && secondsSince(opening) < 600)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double firstRecalculation = secondsSince(opening);
    // The first task that the recalculation dated in the last group, whose tasks come first by
    // priority, its row shown.  In a large plan the lowest priorities lie past the look-ahead,
    // and a task there keeps only the dates of its bookings or sessions, which no edit of its
    // duration moves.
    DiaryEntry* group = nullptr;
    DiaryEntry* task = nullptr;
    for (int i = plan->getTopEntryCount(); i-- > 0 && !task;) {
        group = plan->getTopEntry(i);
        for (int j = 0; j < group->getChildCount() && !task; ++j) {
            DiaryEntry* child = group->getChild(j);
            if (child->isType('T') && child->getChildCount() == 0
                && !child->getSpent()->getCalcDate().getStart().isInfinite())
                task = child;
        }
    }
    if (!task)
        return fail("a dated task");
    if (QTreeWidgetItem* row = rowOf(ui.treeView, group->getId()))
        row->setExpanded(true);
    if (isError(window->updateWindow()))
        return fail("refresh");
    QApplication::processEvents();
    const int id = task->getId();
    const std::string original = shownDates(ui.treeView, id);
    if (original.empty())
        return fail("the task's dates after the first recalculation");

    // The editor as a double click opens it; from inside its modal loop the duration is typed
    // and OK pressed, which starts the clock.
    Clock::time_point pressed;
    // Three more working days of eight hours: the row shows days, and a task of an hour or
    // two may end on the same day at three times its length.
    const std::string longer
        = (task->getTime()->getDuration() + OVDuration(3 * 8 * 3600)).toText(false);
    std::function<void()> answer = [&] {
        auto* editor = qobject_cast<DiaryEntryQt*>(QApplication::activeModalWidget());
        if (!editor) {
            QTimer::singleShot(10, answer);
            return;
        }
        editor->titleform_modified("Duration", QString::fromStdString(longer));
        pressed = Clock::now();
        editor->ok_pressed();
    };
    QTimer::singleShot(10, answer);
    window->edited_id(id);
    const int recalculations = plan->getRecalcCount();
    const DatesWait ok = waitForDates(ui.treeView, id, original, pressed);
    std::printf("  recalculations taken: %d before the OK, %d after; the task's duration %s\n",
        recalculations, plan->getRecalcCount(),
        task == plan->getEntry(id) ? task->getTime()->getDuration().toText(false).c_str() : "?");
    const std::string edited = shownDates(ui.treeView, id);

    const auto undone = Clock::now();
    if (isError(window->runAction(ui.actionUndo, true, nullptr)))
        return fail("undo");
    const DatesWait undo = waitForDates(ui.treeView, id, edited, undone);
    std::printf("%s: first recalculation taken over %.2f s after the open began | editor's OK to "
                "the new dates %.3f s (blank %.3f s) | Undo to the dates of before %.3f s (blank "
                "%.3f s)%s\n",
        label, firstRecalculation, ok.seconds, ok.blank, undo.seconds, undo.blank,
        shownDates(ui.treeView, id) == original ? "" : " - not the dates of before");
    DiaryMainQt::closeMainWindows();
    return ok.seconds < 0 || undo.seconds < 0 ? 1 : 0;
}

// This program again with the arguments, in a process of its own on an X server of its own
// with a home of its own.
int runOnOwnServer(const std::vector<std::string>& arguments)
{
    OwnXServer server;
    if (server.display().empty())
        return fail("Xvfb");
    QTemporaryDir home;
    const auto env = environment({ "HOME=" + home.path().toStdString(),
        "DISPLAY=" + server.display(), "QT_QPA_PLATFORM=xcb", "QT_XCB_GL_INTEGRATION=none" });
    std::vector<std::string> args = { "/proc/self/exe" };
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argvChild;
    for (std::string& arg : args)
        argvChild.push_back(arg.data());
    argvChild.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& one : env)
        envp.push_back(const_cast<char*>(one.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, args[0].c_str(), nullptr, nullptr, argvChild.data(), envp.data()) != 0)
        return fail("a measuring process");
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

} // namespace

// startup_bench [--tasks N] [program]: the program defaults to the one built beside the benchmark,
// the plan to 10,000 tasks.
// startup_bench --plan FILE [N]: only writes the plan, for a profile of the program opening it.
// startup_bench --refresh FILE REFERENCE and --dates FILE LABEL: the in-process parts, run by the
// first form.
int main(int argc, char** argv)
{
    BenchParams params;
    if (argc > 3 && std::strcmp(argv[1], "--refresh") == 0)
        return measureRefresh(argc, argv, argv[2], std::atof(argv[3]));
    if (argc > 3 && std::strcmp(argv[1], "--dates") == 0)
        return measureDates(argc, argv, argv[2], argv[3]);
    if (argc > 2 && std::strcmp(argv[1], "--plan") == 0)
        return makePlan(argv[2], argc > 3 ? std::atoi(argv[3]) : taskCount);
    int next = 1;
    if (argc > 2 && std::strcmp(argv[1], "--tasks") == 0) {
        taskCount = std::max(1, std::atoi(argv[2]));
        next = 3;
    }
    startRuns = taskCount > 10000 ? 3 : 7;
    const std::string program = argc > next ? argv[next] : OV_PROJECT_BINARY;
    QTemporaryDir dir;
    const std::string file = joinPath(dir.path().toStdString(), "plan.ovp");
    const std::string small = joinPath(dir.path().toStdString(), "small.ovp");
    if (makePlan(file, taskCount) != 0 || makePlan(small, 10) != 0)
        return 1;
    const double reference = getlineSeconds(file);
    std::printf("%d tasks, %.1f MB file; getline reference %.1f ms\n", taskCount,
        static_cast<double>(std::ifstream(file, std::ios::binary | std::ios::ate).tellg()) / 1e6,
        reference * 1e3);
    std::fflush(stdout);
    if (measureStart(program, file, reference) != 0)
        return 1;
    std::fflush(stdout);
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", reference);
    const std::string tasks = std::to_string(taskCount) + " tasks";
    int status = runOnOwnServer({ "--refresh", file, text });
    std::fflush(stdout);
    status |= runOnOwnServer({ "--dates", small, "10 tasks" });
    std::fflush(stdout);
    status |= runOnOwnServer({ "--dates", file, tasks });
    return status;
}
