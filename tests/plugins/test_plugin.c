/*
 * A plug-in for the tests. It writes every call it receives as one line to the file named by
 * KRO_TEST_LOG ("<name> <call> <arguments>", <name> being its own file's folder and name), and
 * behaves as the lines of the file named by KRO_TEST_CONTROL tell it, read afresh at each call:
 *   <name> caption <text>      the tab caption (default: the file name)
 *   <name> before <text>       text before the map (default: none)
 *   <name> after <text>        text after the map (default: none)
 *   <name> info <text>         the description (default: "info <name>")
 *   <name> cancel before|after|start   return 0 from that call
 *   <name> flood caption|info|before   fill the whole buffer and far past it, without a NUL
 * Built with OMIT_START_GAME or OMIT_PLUGIN_INFO it lacks that export; built with
 * NEEDS_MISSING_SYMBOL it calls a function nothing defines, so it cannot be loaded.
 */
#define _GNU_SOURCE
#include "kroveth_plugin.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void own_name(char* out, size_t size)
{
    Dl_info info;
    const char* path = "?";
    char resolved[4096];
    /* Loaded from its open file ("/proc/self/fd/N"), which leads to the file itself. */
    if (dladdr((void*)&own_name, &info) && info.dli_fname)
        path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    /* the last two segments: "KroPlugin/A.so" */
    const char* end = path + strlen(path);
    const char* start = end;
    int slashes = 0;
    while (start > path) {
        if (start[-1] == '/' && ++slashes == 2)
            break;
        --start;
    }
    snprintf(out, size, "%s", start);
}

static void log_call(const char* call, const char* arguments)
{
    const char* file = getenv("KRO_TEST_LOG");
    if (!file)
        return;
    FILE* log = fopen(file, "a");
    if (!log)
        return;
    char name[256];
    own_name(name, sizeof name);
    fprintf(log, "%s %s%s%s\n", name, call, *arguments ? " " : "", arguments);
    fclose(log);
}

/* The value of "<name> <what> ..." in the control file, or NULL. */
static const char* control(const char* what, char* value, size_t size)
{
    const char* file = getenv("KRO_TEST_CONTROL");
    FILE* in = file ? fopen(file, "r") : NULL;
    if (!in)
        return NULL;
    char name[256], line[1024], prefix[512];
    own_name(name, sizeof name);
    snprintf(prefix, sizeof prefix, "%s %s", name, what);
    const char* found = NULL;
    while (!found && fgets(line, sizeof line, in)) {
        line[strcspn(line, "\r\n")] = '\0';
        size_t n = strlen(prefix);
        if (strncmp(line, prefix, n) == 0 && (line[n] == ' ' || line[n] == '\0')) {
            snprintf(value, size, "%s", line[n] ? line + n + 1 : "");
            found = value;
        }
    }
    fclose(in);
    return found;
}

/* Whether the control file holds the line "<name> <what> <value>". */
static int has(const char* what, const char* value)
{
    const char* file = getenv("KRO_TEST_CONTROL");
    FILE* in = file ? fopen(file, "r") : NULL;
    if (!in)
        return 0;
    char name[256], line[1024], wanted[1024];
    own_name(name, sizeof name);
    snprintf(wanted, sizeof wanted, "%s %s %s", name, what, value);
    int found = 0;
    while (!found && fgets(line, sizeof line, in)) {
        line[strcspn(line, "\r\n")] = '\0';
        found = strcmp(line, wanted) == 0;
    }
    fclose(in);
    return found;
}

/* Writes the text, or floods the buffer when told to: `size` bytes and 64 more, none a NUL. */
static void answer(char* buffer, size_t size, const char* which, const char* text)
{
    if (has("flood", which)) {
        memset(buffer, 'X', size + 64);
        return;
    }
    snprintf(buffer, size, "%s", text);
}

KROVETH_EXPORT void MakeDlg(KrovethRect* area, void* parent)
{
    char arguments[128];
    snprintf(arguments, sizeof arguments, "%d,%d,%d,%d %s", area->left, area->top, area->right,
             area->bottom, parent ? "parent" : "no-parent");
    log_call("MakeDlg", arguments);
}

KROVETH_EXPORT void GetPluginCaption(char* buffer)
{
    char name[256], caption[256];
    own_name(name, sizeof name);
    if (!control("caption", caption, sizeof caption)) {
        const char* slash = strrchr(name, '/');
        snprintf(caption, sizeof caption, "%s", slash ? slash + 1 : name);
    }
    log_call("GetPluginCaption", "");
    answer(buffer, KROVETH_CAPTION_SIZE, "caption", caption);
}

KROVETH_EXPORT void ShowDlg(int show)
{
    log_call("ShowDlg", show ? "1" : "0");
}

KROVETH_EXPORT void ModListAdd(const char* mod)
{
    log_call("ModListAdd", mod);
}

KROVETH_EXPORT void DataLoad(const char* file)
{
    log_call("DataLoad", file);
}

/* Says whether the file is there already: the launcher writes its own part first. */
KROVETH_EXPORT void DataSave(const char* file)
{
    char arguments[1024];
    FILE* existing = fopen(file, "r");
    snprintf(arguments, sizeof arguments, "%s (%s)", file, existing ? "exists" : "missing");
    if (existing)
        fclose(existing);
    log_call("DataSave", arguments);
}

static int command_line(char* buffer, const char* game_dir, int mode, const char* which)
{
    char text[1024], arguments[512];
    if (buffer[0] != '\0')
        log_call("buffer-not-empty", which);
    snprintf(arguments, sizeof arguments, "%s %d", *game_dir ? game_dir : "-", mode);
    log_call(strcmp(which, "before") == 0 ? "GetCommandLineBeforeMap" : "GetCommandLineAfterMap",
             arguments);
    if (!control(which, text, sizeof text))
        text[0] = '\0';
    answer(buffer, KROVETH_COMMAND_LINE_SIZE, which, text);
    return has("cancel", which) ? 0 : 1;
}

KROVETH_EXPORT int GetCommandLineBeforeMap(char* buffer, const char* game_dir, int mode)
{
    return command_line(buffer, game_dir, mode, "before");
}

KROVETH_EXPORT int GetCommandLineAfterMap(char* buffer, const char* game_dir, int mode)
{
    return command_line(buffer, game_dir, mode, "after");
}

#ifdef NEEDS_MISSING_SYMBOL
void kro_test_missing_symbol(void);
#endif

#ifndef OMIT_START_GAME
KROVETH_EXPORT int StartGame(void)
{
#ifdef NEEDS_MISSING_SYMBOL
    kro_test_missing_symbol();
#endif
    log_call("StartGame", "");
    return has("cancel", "start") ? 0 : 1;
}
#endif

#ifndef OMIT_PLUGIN_INFO
KROVETH_EXPORT void GetPluginInfo(char* buffer)
{
    char name[256], info[512];
    own_name(name, sizeof name);
    if (!control("info", info, sizeof info))
        snprintf(info, sizeof info, "info %s", name);
    log_call("GetPluginInfo", "");
    answer(buffer, KROVETH_INFO_SIZE, "info", info);
}
#endif
