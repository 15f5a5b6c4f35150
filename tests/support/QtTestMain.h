#pragma once

#include <QApplication>

namespace vorna::test {

// Widget tests need one QApplication for the whole program (QT_QPA_PLATFORM=offscreen under
// ctest). Call from a test environment or a fixture's SetUpTestSuite.
inline QApplication* ensureApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    static int argc = 1;
    static char arg0[] = "vorna-test";
    static char* argv[] = {arg0, nullptr};
    // Never destroyed: at program exit Qt's own globals go first, and an application object
    // torn down after them crashes the run of a test that passed.
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

} // namespace vorna::test
