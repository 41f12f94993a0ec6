#include "launch/game_start.h"

#include "launch/installed_engines.h"

namespace {

std::string missingProgramMessage(std::string_view name, std::string_view why)
{
    return "The program \"" + std::string(name) + "\", " + std::string(why) +
           ", was not found on PATH.\n\nThe game was not started.";
}

} // namespace

GameStart PlanGameStart(const GameStartInput& input)
{
    GameStart start;
    std::string program = input.program;
    std::vector<std::string> arguments = input.arguments;

    SandboxedProgram sandboxed = SandboxOf(program);
    if (sandboxed.kind == SandboxKind::Flatpak) {
        std::vector<std::string> run{"run"};
        if (!InsideSandboxFolders(sandboxed, input.gameFolder, input.home)) {
            start.grantedFolder = input.gameFolder;
            run.push_back("--filesystem=" + input.gameFolder);
        }
        run.push_back(sandboxed.appId);
        arguments.insert(arguments.begin(), run.begin(), run.end());
        program = input.insideFlatpak
                      ? std::string("flatpak")
                      : FindWrapperProgram("flatpak", input.searchFolders, input.gameFolder);
        if (program.empty()) {
            start.error = missingProgramMessage("flatpak", "which starts " + sandboxed.appId);
            return start;
        }
    }

    LaunchPlan plan = PlanLaunch(input.launchThrough, input.environment, program, arguments);
    if (!plan.error.empty()) {
        start.error = plan.error + "\n\nThe game was not started.";
        return start;
    }
    // Inside a sandbox the wrapper is a program of the host, which only the host can look for.
    if (!plan.wrapper.empty() && !input.insideFlatpak) {
        std::string found = FindWrapperProgram(plan.wrapper, input.searchFolders, input.gameFolder);
        if (found.empty()) {
            start.error = WrapperMissingMessage(plan.wrapper);
            return start;
        }
        plan.program = found;
    }

    if (input.insideFlatpak) {
        // flatpak-spawn passes none of the launcher's environment to the host, so the changes go
        // on the host's command line, through env(1).
        start.program = "flatpak-spawn";
        start.arguments = {"--host"};
        if (!plan.environment.empty()) {
            start.arguments.push_back("env");
            std::vector<EnvironmentChange> last = FinalEnvironment(plan.environment);
            for (const EnvironmentChange& change : last)
                if (!change.value) {
                    start.arguments.push_back("-u");
                    start.arguments.push_back(change.name);
                }
            for (const EnvironmentChange& change : last)
                if (change.value)
                    start.arguments.push_back(change.name + "=" + *change.value);
        }
        start.arguments.push_back(plan.program);
        start.arguments.insert(start.arguments.end(), plan.arguments.begin(), plan.arguments.end());
        return start;
    }
    start.program = plan.program;
    start.arguments = std::move(plan.arguments);
    start.environment = FinalEnvironment(plan.environment);
    return start;
}

std::string GrantedFolderNotice(const std::string& appId, const std::string& folder)
{
    return "The game runs as the Flatpak app " + appId + ", which may read and write\n  " + folder +
           "\nfor this run of the game only (flatpak run --filesystem), as the game folder lies "
           "outside the app's own folders.";
}

bool StartsGameAsItIs(const GameStart& start, const std::string& program,
                      const std::vector<std::string>& arguments)
{
    return start.program == program && start.arguments == arguments && start.environment.empty();
}

std::string GameStartShellLine(const GameStart& start, bool quoteAll)
{
    LaunchPlan plan{start.program, start.arguments, start.environment, {}, {}};
    return PlanShellLine(plan, quoteAll);
}
