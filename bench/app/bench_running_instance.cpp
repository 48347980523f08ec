// What a person waits for once the application runs: `quorvane --rosace` handing its request to the
// running instance (the whole second process, from its start to its exit), and the global key
// Ctrl+Alt+Space up to the rosette drawn on the screen. The application is started once, on a
// private session bus where this program is the tray host, and measured when its icon is there.
// Needs an X display (scripts/with-x11-desktop.sh gives one).
//
//   bench_running_instance [--runs N] [--program PATH] [--verbose]
//
// --program starts another build of `quorvane` than the one beside this benchmark.
//
// The key is pressed through the XTEST extension, as a keyboard would; the rosette counts as on
// screen when the pixels under the pointer, where it opens, are no longer those of the desktop.
#include "PrivateSessionBus.h"
#include "StatusNotifierWatcher.h"
#include "TrayBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using quorvane::test::PrivateSessionBus;
using quorvane::test::StatusNotifierWatcher;
using namespace quorvane::bench;

namespace {

// The X display seen as a keyboard and a screen: keys pressed through XTEST, pixels read back.
class Display
{
public:
    Display()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        m_firstKeycode = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
            xcb_get_keyboard_mapping_reply(
                m_connection, xcb_get_keyboard_mapping(m_connection, m_firstKeycode, count), nullptr),
            &std::free);
        if (mapping) {
            m_perKeycode = mapping->keysyms_per_keycode;
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
            m_keysyms.assign(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
        }
    }
    ~Display() { xcb_disconnect(m_connection); }
    bool isValid() const { return m_screen && !m_keysyms.empty(); }

    xcb_keycode_t keycode(xcb_keysym_t keysym) const
    {
        for (size_t i = 0; i < m_keysyms.size(); ++i) {
            if (m_keysyms[i] == keysym)
                return xcb_keycode_t(m_firstKeycode + i / m_perKeycode);
        }
        return 0;
    }

    // Presses the keys in order and lets them go in the reverse order.
    void press(const std::vector<xcb_keycode_t>& keys)
    {
        for (xcb_keycode_t key : keys)
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    }

    void movePointerToCentre()
    {
        xcb_warp_pointer(m_connection, XCB_NONE, m_screen->root, 0, 0, 0, 0, centreX(), centreY());
        xcb_aux_sync();
    }

    // The pixels of a square around the centre of the screen.
    QByteArray centrePixels()
    {
        constexpr int side = 256;
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root,
                                              int16_t(centreX() - side / 2), int16_t(centreY() - side / 2),
                                              side, side, ~0u),
                                nullptr),
            &std::free);
        if (!image)
            return {};
        return QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(image.get())),
                          xcb_get_image_data_length(image.get()));
    }

private:
    int16_t centreX() const { return int16_t(m_screen->width_in_pixels / 2); }
    int16_t centreY() const { return int16_t(m_screen->height_in_pixels / 2); }
    void xcb_aux_sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_screen_t* m_screen = nullptr;
    xcb_keycode_t m_firstKeycode = 0;
    int m_perKeycode = 1;
    std::vector<xcb_keysym_t> m_keysyms;
};

// Polls the screen until `changed` holds for the centre's pixels; the milliseconds waited, or none.
template <typename Changed>
std::optional<double> waitForPixels(Display& display, Changed changed, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (changed(display.centrePixels()))
            return clock.nsecsElapsed() / 1e6;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    int runs = 15;
    bool verbose = false;
    QString program = QStringLiteral(QUORVANE_BINARY);
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = arguments[++i].toInt();
        else if (arguments[i] == QLatin1String("--program") && i + 1 < arguments.size())
            program = arguments[++i];
        else if (arguments[i] == QLatin1String("--verbose"))
            verbose = true;
        else {
            std::fprintf(stderr, "usage: bench_running_instance [--runs N] [--program PATH] [--verbose]\n");
            return 2;
        }
    }
    Display display;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !display.isValid()) {
        std::fprintf(stderr, "bench_running_instance needs an X display (scripts/with-x11-desktop.sh)\n");
        return 2;
    }
    const std::vector<xcb_keycode_t> hotKey{display.keycode(0xffe3 /* Control_L */),
                                            display.keycode(0xffe9 /* Alt_L */), display.keycode(0x20)};
    const std::vector<xcb_keycode_t> escape{display.keycode(0xff1b)};

    PrivateSessionBus bus;
    StatusNotifierWatcher watcher;
    if (!hostTray(bus, watcher))
        return 1;

    // A user of its own, who has been through the first-run window.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("home/.config/Quorvane"));
    QDir(home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSettings(home.filePath(QStringLiteral("home/.config/Quorvane/Quorvane.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("priseEnMainMontree"), true);
    const QProcessEnvironment environment = userEnvironment(
        home.filePath(QStringLiteral("home")), home.filePath(QStringLiteral("runtime")), bus.address());

    QProcess instance;
    instance.setProcessEnvironment(environment);
    instance.setProcessChannelMode(verbose ? QProcess::ForwardedChannels : QProcess::ForwardedErrorChannel);
    if (!verbose)
        instance.setStandardOutputFile(QProcess::nullDevice());
    instance.start(program, {});
    if (!serveUntil([&] { return !watcher.registeredStatusNotifierItems().isEmpty(); }, 60000)) {
        std::fprintf(stderr, "quorvane: no tray item\n");
        return 1;
    }
    display.movePointerToCentre();
    // What comes after the icon (the journal, the recovery) has its time to end.
    serveUntil([] { return false; }, 1500);
    const QByteArray desktop = display.centrePixels();

    // One hand-over: a second `quorvane --rosace` from its start to its exit, then the rosette it
    // opened or closed drawn or gone, so that the next one starts from a screen at rest.
    std::vector<double> handOverMs;
    for (int run = 0; run < runs + 1; ++run) {
        const bool opens = run % 2 == 0;
        QProcess second;
        second.setProcessEnvironment(environment);
        second.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        second.start(program, {QStringLiteral("--rosace")});
        if (!second.waitForFinished(10000) || second.exitCode() != 0) {
            std::fprintf(stderr, "quorvane --rosace: no hand-over (exit %d)\n", second.exitCode());
            return 1;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        if (run > 0) // the first one warms the caches
            handOverMs.push_back(ms);
        if (!waitForPixels(
                display, [&](const QByteArray& pixels) { return (pixels != desktop) == opens; }, 10000)) {
            std::fprintf(stderr, "the rosette did not %s after quorvane --rosace\n",
                         opens ? "open" : "close");
            return 1;
        }
        QThread::msleep(200);
    }

    // The hot key: pressed with the screen at rest, timed until the rosette's first frame shows, and
    // until its entrance has ended (the pixels of the rosette at rest, read at the uncounted first
    // opening); Escape closes it again.
    std::vector<double> hotKeyMs;
    std::vector<double> restedMs;
    QByteArray rested;
    for (int run = 0; run < runs + 1; ++run) {
        QElapsedTimer clock;
        clock.start();
        display.press(hotKey);
        if (!waitForPixels(
                display, [&](const QByteArray& pixels) { return pixels != desktop; }, 10000)) {
            std::fprintf(stderr, "the hot key did not open the rosette\n");
            return 1;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        if (run == 0) {
            QThread::msleep(600);
            rested = display.centrePixels();
        } else {
            hotKeyMs.push_back(ms);
            if (waitForPixels(
                    display, [&](const QByteArray& pixels) { return pixels == rested; }, 2000))
                restedMs.push_back(clock.nsecsElapsed() / 1e6);
        }
        QThread::msleep(100);
        display.press(escape);
        if (!waitForPixels(
                display, [&](const QByteArray& pixels) { return pixels == desktop; }, 10000)) {
            std::fprintf(stderr, "Escape did not close the rosette\n");
            return 1;
        }
        QThread::msleep(200);
    }

    instance.terminate();
    if (!instance.waitForFinished(10000))
        instance.kill();

    QTextStream out(stdout);
    out << "runs: " << runs << " of each after one not counted\n";
    out << qSetFieldWidth(38) << Qt::left << "figure" << qSetFieldWidth(10) << "min"
        << "median"
        << "max" << qSetFieldWidth(0) << '\n'
        << qSetRealNumberPrecision(4);
    for (const auto& [name, values] : {std::pair{"quorvane --rosace, whole ms", &handOverMs},
                                       std::pair{"hot key to rosette's first frame, ms", &hotKeyMs},
                                       std::pair{"hot key to rosette at rest, ms", &restedMs}}) {
        if (values->empty())
            continue;
        const Summary summary = summarise(*values);
        out << qSetFieldWidth(38) << name << qSetFieldWidth(10) << summary.min << summary.median
            << summary.max << qSetFieldWidth(0) << '\n';
    }
    return 0;
}
