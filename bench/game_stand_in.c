/* The game program of the launch benchmark: it does nothing and exits 0 at once, so that a launch
 * costs what the launcher does and the start of a process, not a game. When the benchmark's check
 * names a file in KROVETH_BENCH_STAND_IN_MARK, each start adds a line to it, which proves that the
 * launcher really started this program. */

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

int main(void)
{
    const char* mark = getenv("KROVETH_BENCH_STAND_IN_MARK");
    if (mark && mark[0]) {
        int fd = open(mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ssize_t written = write(fd, "started\n", 8);
            close(fd);
            return written == 8 ? 0 : 1;
        }
        return 1;
    }
    return 0;
}
