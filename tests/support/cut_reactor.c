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
 * "none". Ids already written when an event comes are taken before the
 * event is read.
 *
 * Where the system allows it, the reactor runs at a real-time priority with
 * its memory locked: it then comes before every busy program of the machine
 * the moment the event wakes it, and is never paged out. Where not, it runs
 * as it is and misses a narrow window more often (scripts/bench-power-cut.py
 * measures both; built with -DCUT_REACTOR_PLAIN it never asks, for that
 * comparison). It waits rather than spins: spinning at an ordinary priority
 * used up its share of the processor and landed less often on a busy machine,
 * and at a real-time one it would hold a core from everything else. */
#define _GNU_SOURCE
#include <errno.h>
#include <fnmatch.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/mman.h>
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
#ifndef CUT_REACTOR_PLAIN
    /* The lowest real-time priority is enough to come before every ordinary
     * program; a refusal (no right to it) leaves the reactor as it was. */
    struct sched_param priority = {.sched_priority = sched_get_priority_min(SCHED_FIFO)};
    sched_setscheduler(0, SCHED_FIFO, &priority);
    mlockall(MCL_CURRENT | MCL_FUTURE);
#endif
    printf("armed\n");
    fflush(stdout);

    static char input[65536];
    size_t used = 0;
    struct pollfd watched[2] = {{fd, POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            perror("poll");
            return 2;
        }
        /* Standard input first: ids written before the event are the ones
         * to end. Its end comes after the event it closed on, so it waits
         * until the events are read. */
        bool input_ended = false;
        if (watched[1].revents & (POLLIN | POLLHUP)) {
            ssize_t got = read(0, input + used, sizeof input - 1 - used);
            if (got <= 0) {
                input_ended = true;
            } else {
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
        if (input_ended) {
            printf("none\n");
            return 0;
        }
    }
}
