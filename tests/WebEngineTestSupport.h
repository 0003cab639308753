#pragma once

// What every test program that starts the web engine shares. Include it in one source file of the
// program only: it defines the program's main().

#include <QApplication>
#include <QTest>

#if defined(__SANITIZE_ADDRESS__)
// The web engine's own code frees some objects through a base class of another size, which the
// address sanitizer reports as a type mismatch before any of our code runs. Only this check is
// relaxed, and only in the test programs that start the web engine.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

/// main() for a web engine test: the engine shares OpenGL contexts with the widgets, which must be
/// said before the application exists.
#define ZELTAR_WEBENGINE_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char* argv[])                                                                                   \
    {                                                                                                                  \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                                    \
        QApplication app(argc, argv);                                                                                  \
        TestClass test;                                                                                                \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
