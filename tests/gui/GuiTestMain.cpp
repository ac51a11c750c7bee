#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Widgets need a QApplication; the tests run without a display, with a runtime folder of their own.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string runtime = "/tmp/hd-gui-XXXXXX";
    if (getenv("XDG_RUNTIME_DIR") == nullptr && mkdtemp(runtime.data()) != nullptr) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
