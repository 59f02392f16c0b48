// The rules every backend keeps, on the X11 backend (under Xvfb) and on the test backend.
#include "hotkeys/HotKeys.h"
#include "hotkeys/test/TestHotKeys.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

using namespace zt::hotkeys;
using zt::testing::ScopedEnvironmentVariable;

namespace {

constexpr std::uint16_t kCtrlAlt = kHotKeyCtrl | kHotKeyAlt;

struct X11Backend {
    static std::unique_ptr<THotKeys> make() { return CreateSystemHotKeys(); }
};
struct TestBackend {
    static std::unique_ptr<THotKeys> make() { return std::make_unique<TTestHotKeys>(); }
};

template <class Backend>
class HotKeyRules : public ::testing::Test {
protected:
    std::unique_ptr<THotKeys> first = Backend::make();
};
using Backends = ::testing::Types<X11Backend, TestBackend>;
TYPED_TEST_SUITE(HotKeyRules, Backends);

TYPED_TEST(HotKeyRules, AKeySetUnderOneIdIsRefusedToAnotherAndFreedByUnregistering) {
    THotKeys &keys = *this->first;
    ASSERT_TRUE(keys.Register(0, kCtrlAlt | 'I')) << keys.LastError().toStdString();
    EXPECT_FALSE(keys.Register(5, kCtrlAlt | 'I'));
    EXPECT_EQ(keys.LastError(), QStringLiteral("the key is already set under id 0"));
    EXPECT_FALSE(keys.Register(5, kCtrlAlt | 0x1000 | 'I')) << "bit 12 makes no other key";
    EXPECT_TRUE(keys.Registered(0));
    EXPECT_FALSE(keys.Registered(5));

    keys.Unregister(0);
    keys.Unregister(0);  // an id without a key is ignored
    EXPECT_TRUE(keys.Register(5, kCtrlAlt | 'I'));
    EXPECT_TRUE(keys.LastError().isEmpty());
}

TYPED_TEST(HotKeyRules, RegisteringAnIdAgainReleasesItsOldKeyFirst) {
    THotKeys &keys = *this->first;
    ASSERT_TRUE(keys.Register(1, kCtrlAlt | 'H'));
    ASSERT_TRUE(keys.Register(1, kCtrlAlt | 'J'));
    EXPECT_TRUE(keys.Register(2, kCtrlAlt | 'H')) << "the old key of id 1 is free again";
    EXPECT_TRUE(keys.Register(1, kCtrlAlt | 'J')) << "the same key again under the same id";

    EXPECT_FALSE(keys.Register(2, 0x00FF)) << "a value that names no key";
    EXPECT_FALSE(keys.Registered(2)) << "a failed registration still released the id's old key";
    EXPECT_TRUE(keys.Register(3, kCtrlAlt | 'H'));
}

TEST(TestHotKeys, APressIsQueuedAndAKeyReleasedMeanwhileIsNotReported) {
    TTestHotKeys keys;
    std::vector<int> pressed;
    keys.OnHotKey = [&](int id) { pressed.push_back(id); };
    keys.HoldElsewhere(kCtrlAlt | 'L');
    EXPECT_FALSE(keys.Register(2, kCtrlAlt | 'L'));
    EXPECT_EQ(keys.LastError(), QStringLiteral("another program holds the key"));

    ASSERT_TRUE(keys.Register(3, kCtrlAlt | 'B'));
    ASSERT_TRUE(keys.Register(4, kCtrlAlt | 'O'));
    EXPECT_TRUE(keys.Press(kCtrlAlt | 'B'));
    EXPECT_TRUE(keys.Press(kCtrlAlt | 'O'));
    EXPECT_FALSE(keys.Press(kCtrlAlt | 'D'));
    EXPECT_TRUE(pressed.empty()) << "reported from the message loop, not from inside the press";
    keys.Unregister(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(pressed, (std::vector<int>{3}));
}

TEST(SystemHotKeys, AWaylandSessionOrNoX11DisplayRefusesEveryKeyAfterOneLineNamingTheCause) {
    struct Case {
        const char *variable;
        const char *value;
        const char *cause;
    };
    const Case cases[] = {
        {"WAYLAND_DISPLAY", "wayland-0", "this is a Wayland session (WAYLAND_DISPLAY is set)"},
        {"XDG_SESSION_TYPE", "wayland", "this is a Wayland session (XDG_SESSION_TYPE is wayland)"},
        {"DISPLAY", nullptr, "there is no X11 display (DISPLAY is not set)"},
        {"DISPLAY", ":999", "cannot open the X11 display :999"},
    };
    ScopedEnvironmentVariable noWayland("WAYLAND_DISPLAY", nullptr), noSessionType("XDG_SESSION_TYPE", nullptr);
    for (const Case &c : cases) {
        ScopedEnvironmentVariable env(c.variable, c.value);
        ::testing::internal::CaptureStderr();
        std::unique_ptr<THotKeys> keys = CreateSystemHotKeys();
        EXPECT_FALSE(keys->Available());
        EXPECT_FALSE(keys->Register(0, kCtrlAlt | 'I'));
        EXPECT_FALSE(keys->Register(1, kCtrlAlt | 'H'));
        const std::string written = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(keys->LastError().startsWith(QString::fromUtf8(c.cause))) << keys->LastError().toStdString();
        EXPECT_EQ(written, "zentary: hot keys are unavailable: " + keys->LastError().toStdString() + "\n");
    }
}

}  // namespace
