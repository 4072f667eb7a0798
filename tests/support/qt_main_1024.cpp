// Test entry point for tests of what shows on a small screen: the offscreen
// platform takes its screens from a file named in the platform's arguments,
// here one screen of 1024 by 768 pixels at 96 dots an inch.
#include <QApplication>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const std::filesystem::path pantalla =
        std::filesystem::temp_directory_path() / ("tarvolin-pantalla-1024-" + std::to_string(getpid()) + ".json");
    std::ofstream(pantalla) << R"({"screens": [{"name": "Pantalla", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + pantalla.string()).c_str(), 1);
    int resultado = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        resultado = RUN_ALL_TESTS();
    }
    std::filesystem::remove(pantalla);
    return resultado;
}
