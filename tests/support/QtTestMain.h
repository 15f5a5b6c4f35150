#pragma once

#include <QApplication>
#include <memory>

namespace vorna::test {

// Widget tests need one QApplication for the whole program (QT_QPA_PLATFORM=offscreen under
// ctest). Call from a test environment or a fixture's SetUpTestSuite.
inline QApplication* ensureApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    static int argc = 1;
    static char arg0[] = "vorna-test";
    static char* argv[] = {arg0, nullptr};
    static std::unique_ptr<QApplication> app = std::make_unique<QApplication>(argc, argv);
    return app.get();
}

} // namespace vorna::test
