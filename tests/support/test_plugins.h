#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The test plug-ins (tests/plugins/test_plugin.c, built as KROVETH_TEST_PLUGIN_DIR/
// test_plugin_<variant>.so) for one test: copied into a game folder under the names the test
// needs, told how to behave through their control file, and heard through their call log
// ("<folder>/<file> <call> <arguments>" per line). Both files live in `folder`; the plug-ins
// find them through the environment, which is set for the test's life.
class TestPlugins {
public:
    TestPlugins(std::string folder, std::string gameFolder)
        : m_log(folder + "/calls.log"), m_control(folder + "/control.txt"),
          m_game(std::move(gameFolder))
    {
        ::setenv("KRO_TEST_LOG", m_log.c_str(), 1);
        ::setenv("KRO_TEST_CONTROL", m_control.c_str(), 1);
        control("");
    }
    ~TestPlugins()
    {
        ::unsetenv("KRO_TEST_LOG");
        ::unsetenv("KRO_TEST_CONTROL");
    }
    TestPlugins(const TestPlugins&) = delete;
    TestPlugins& operator=(const TestPlugins&) = delete;

    // Copies a built variant ("full", "no_start", "no_info", "needs_missing") to a path below the
    // game folder.
    void install(const std::string& relative, const std::string& variant = "full") const
    {
        std::filesystem::path target = std::filesystem::path(m_game) / relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::string(KROVETH_TEST_PLUGIN_DIR) + "/test_plugin_" +
                                       variant + ".so",
                                   target, std::filesystem::copy_options::overwrite_existing);
    }
    void control(const std::string& lines) const
    {
        std::ofstream(m_control, std::ios::binary) << lines;
    }
    // The calls logged so far, those holding `containing` when it is given.
    std::vector<std::string> calls(const std::string& containing = {}) const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            if (line.find(containing) != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    void clearCalls() const { std::filesystem::remove(m_log); }

private:
    std::string m_log;
    std::string m_control;
    std::string m_game;
};
