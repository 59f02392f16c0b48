/* libidlesens.so, the activity library: watches the keyboard and mouse input of the whole X11 display
 * for the presence board client, which loads it while an employee is logged on. A C interface: the client
 * binds the four entries by name. Times are tick times, milliseconds of CLOCK_MONOTONIC modulo 2^32, as
 * the client's tick counter; differences are taken modulo 2^32. */
#ifndef ZENTARY_IDLESENS_H
#define ZENTARY_IDLESENS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The activity notice: input happened after the time set by IdleSensSetStatus. It is called on the
 * library's own thread and must return soon (queue the work to the caller's own thread). */
typedef void (*IdleSensNotice)(void *context);

/* Starts watching input. Non-zero when watching; 0, with one line on standard error naming the cause,
 * when it cannot (a Wayland session, no X11 display, a server without the extensions it needs).
 * Starting again replaces the notice. */
int IdleSensSetHooks(IdleSensNotice notice, void *context);

/* Stops watching: no notice is called once it returns. */
void IdleSensUnSetHooks(void);

/* (1, any): at the desk, no notices wanted. (0, t): every input after tick time t gives a notice. */
void IdleSensSetStatus(int atDesk, uint32_t tick);

/* The tick time of the last keyboard or mouse input to any program on the display. */
uint32_t IdleSensGetLastTime(void);

#ifdef __cplusplus
}
#endif

#endif
