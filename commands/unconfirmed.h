// A change the controller did not confirm: no reply, a late one, one cut
// short or a failed exchange leave it unknown whether the change was made.
// Such a command reads the object again and says what it found, and fails
// either way: neither "done" nor "failed" would be known to be true.
#pragma once

#include "commands/object_walk.h"

// "QUILLARC: The controller did not confirm <request>; <what the fresh read
// says>." made is Found when the read shows the change made, Absent when it
// shows it not made, Unknown when the read failed.
void ReportUnconfirmed(const char* request, Seen made, const char* madeText, const char* notMadeText);
