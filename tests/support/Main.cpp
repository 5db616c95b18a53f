// Test entry: one QApplication for the whole executable (widgets need it), then GoogleTest. Every
// test starts from the same runtime state whatever the test before it left, so that an executable
// run whole gives what each of its tests gives alone.
#include "platform/runtime/kernel/Keyboard.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class FreshRuntimeState final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // A key press sent without its release would stay held into the next test.
        rt::Keyboard::reset();
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRuntimeState);
    return RUN_ALL_TESTS();
}
