/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Prints the X server's current pointer image as "WIDTHxHEIGHT HASH NAME",
 * for the real-window test: which cursor a window shows cannot be seen in a
 * screenshot. */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <stdint.h>
#include <stdio.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "cursor_probe: no display\n");
        return 1;
    }
    int event = 0;
    int error = 0;
    if (!XFixesQueryExtension(display, &event, &error)) {
        fprintf(stderr, "cursor_probe: the server has no XFIXES\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == NULL) {
        fprintf(stderr, "cursor_probe: no cursor image\n");
        return 1;
    }
    uint64_t hash = 1469598103934665603u;
    for (unsigned long i = 0; i < (unsigned long)image->width * image->height; ++i) {
        hash = (hash ^ (uint32_t)image->pixels[i]) * 1099511628211u;
    }
    printf("%ux%u %016llx %s\n", image->width, image->height, (unsigned long long)hash,
           image->name != NULL ? image->name : "");
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
