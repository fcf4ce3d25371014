// The health summary of DISPLAY and STATUS documents, so that monitoring
// needs no rules of its own:
//   "health": "optimal" | "degraded" | "failed" (null when unreadable)
//   "health_causes": {"volume_count": N, "volumes": [...], "drives": [...]}
// Only volumes and their members count: a hot spare or a drive outside any
// volume never makes a controller less than optimal, and a controller
// without volumes is optimal.
#pragma once

struct Controller;
class JsonWriter;

// False when no verdict could be reached (health null): a document that
// cannot say how the controller is must not report success.
bool WriteHealth(JsonWriter& out, Controller* controller);
