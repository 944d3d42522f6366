// Many QtTest classes in one program: each test file registers its class with
// one of the macros below in place of QTEST_MAIN, and the program's shared
// main (TestMain.cpp) runs the class named by its first argument:
//   app_document_tests RollStoreTest [QtTest options and functions]
// The entry a macro defines does what the QtTest macro of the same name does
// (initMain, the application object, the source path for QFINDTESTDATA).
#pragma once

#include <QTest>

namespace TestMain {

using Entry = int (*)(int argc, char** argv);

// Records the entry of a test class; called while the program starts.
bool add(const char* testClass, Entry entry);

}  // namespace TestMain

#define TEST_MAIN_ENTRY_(TestObject, ...)                                                     \
    static int testMainEntry_##TestObject(int argc, char* argv[]) {                           \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                    \
        __VA_ARGS__                                                                           \
        TestObject tc;                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                            \
        return QTest::qExec(&tc, argc, argv);                                                 \
    }                                                                                         \
    [[maybe_unused]] static const bool testMainAdded_##TestObject =                           \
        TestMain::add(#TestObject, &testMainEntry_##TestObject);

// QTEST_MAIN: the widgets application where the file sees QtWidgets,
// otherwise the GUI application.
#define TEST_MAIN(TestObject) TEST_MAIN_ENTRY_(TestObject, QTEST_MAIN_SETUP())

// QTEST_GUILESS_MAIN: a core application.
#define TEST_GUILESS_MAIN(TestObject) TEST_MAIN_ENTRY_(TestObject, QTEST_QAPP_SETUP(QCoreApplication))

// A main of the test's own, written as the function body that follows:
//   TEST_OWN_MAIN(PresetsTest) { QApplication app(argc, argv); ... }
// It receives the arguments after the class name (argv[0] is the program).
#define TEST_OWN_MAIN(TestObject)                                                             \
    static int testMainEntry_##TestObject(int argc, char** argv);                             \
    [[maybe_unused]] static const bool testMainAdded_##TestObject =                           \
        TestMain::add(#TestObject, &testMainEntry_##TestObject);                              \
    static int testMainEntry_##TestObject(int argc, char** argv)
