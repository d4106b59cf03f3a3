/* The host side of an aimed cut (power_cut.py): ends processes the moment a
 * file event comes, faster than a script reacts (a cut 100 microseconds late
 * misses most windows between two renames).
 *
 *   cut_reactor FOLDER MASK PATTERN
 *
 * Watches FOLDER for MASK (inotify bits; IN_ISDIR may be among them) and
 * prints "armed" once the watch is in place. Lines on standard input give,
 * as they come, the process ids to end, in order (each line replaces the
 * ones before). When an event holding every bit of MASK comes for a name
 * matching PATTERN (fnmatch), it sends SIGKILL to those ids, then prints
 * "hit <ids ended> <name>" and ends. Standard input closing first prints
 * "none". Until the ids are named it waits; from then on it spins on one
 * core: keep the aimed part of a test short. */
#define _GNU_SOURCE
#include <errno.h>
#include <fnmatch.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

#define MAX_PIDS 256

static pid_t pids[MAX_PIDS];
static int pid_count;

/* The last whole line of ids in what standard input gave. */
static void take_ids(char *text) {
    char *line_end;
    while ((line_end = strchr(text, '\n')) != NULL) {
        *line_end = '\0';
        pid_count = 0;
        for (char *word = strtok(text, " "); word && pid_count < MAX_PIDS; word = strtok(NULL, " "))
            pids[pid_count++] = (pid_t)atoi(word);
        text = line_end + 1;
    }
}

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: cut_reactor FOLDER MASK PATTERN\n");
        return 2;
    }
    uint32_t mask = (uint32_t)strtoul(argv[2], NULL, 0);
    int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0 || inotify_add_watch(fd, argv[1], mask & ~IN_ISDIR) < 0) {
        perror("inotify");
        return 2;
    }
    printf("armed\n");
    fflush(stdout);

    static char input[65536];
    size_t used = 0;
    struct pollfd watched[2] = {{fd, POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        /* Once there is something to end, it spins: waking from a wait costs
         * some 100 microseconds on a busy machine, spinning a tenth of that. */
        if (poll(watched, 2, pid_count ? 0 : -1) < 0) {
            if (errno == EINTR) continue;
            perror("poll");
            return 2;
        }
        if (watched[0].revents & POLLIN) {
            char buffer[65536] __attribute__((aligned(__alignof__(struct inotify_event))));
            ssize_t got = read(fd, buffer, sizeof buffer);
            for (char *at = buffer; got > 0 && at < buffer + got;) {
                const struct inotify_event *event = (const struct inotify_event *)at;
                at += sizeof *event + event->len;
                if ((event->mask & mask) != mask || !event->len || fnmatch(argv[3], event->name, 0) != 0)
                    continue;
                for (int i = 0; i < pid_count; ++i) kill(pids[i], SIGKILL);
                printf("hit %d %s\n", pid_count, event->name);
                return 0;
            }
        }
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            ssize_t got = read(0, input + used, sizeof input - 1 - used);
            if (got <= 0) {
                printf("none\n");
                return 0;
            }
            used += (size_t)got;
            input[used] = '\0';
            char *last = strrchr(input, '\n');
            if (last) {
                take_ids(input);
                used = strlen(last + 1);
                memmove(input, last + 1, used + 1);
            }
        }
    }
}
