#ifndef FEATURE_PROBE_H
#define FEATURE_PROBE_H
/* The feature tests' side of the probe, in C for the feature entry: the test
 * chooses what the entry does before each load, and the entry and its
 * callbacks record their calls in the reader probe's one record. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FEATUREPROBE_API __attribute__((visibility("default")))

/* What the entry does. */
enum {
    FEATUREPROBE_FILL_ALL = 0,    /* every slot, a module context and a release function; 0 */
    FEATUREPROBE_ANSWER_FIVE = 1, /* every slot, then 5 */
    FEATUREPROBE_THREE_SLOTS = 2  /* slots 0, 1 and 3 only; 0 */
};

FEATUREPROBE_API int32_t featureprobe_entry_mode(void);
FEATUREPROBE_API void featureprobe_set_entry_mode(int32_t mode);
/* Slot 2's answer: its status and the kind it writes (-1: none written). */
FEATUREPROBE_API int32_t featureprobe_kind_status(void);
FEATUREPROBE_API int32_t featureprobe_kind(void);
FEATUREPROBE_API void featureprobe_set_kind(int32_t status, int32_t kind);
/* Slot 3's answer. */
FEATUREPROBE_API uint32_t featureprobe_value(void);
FEATUREPROBE_API void featureprobe_set_value(uint32_t value);
/* Appends to the reader probe's record; with a pointer, also noted under the
 * event's text. */
FEATUREPROBE_API void featureprobe_record(const char* event);
FEATUREPROBE_API void featureprobe_record_pointer(const char* event, const void* pointer);
/* Runs the test's hook, when set, inside the entry with the handler. */
FEATUREPROBE_API void featureprobe_run_entry_hook(void* handler);
FEATUREPROBE_API void featureprobe_set_entry_hook(void (*hook)(void* handler));

/* A module object of the fake module (what a feature's ModuleData names): a
 * value and the next object of its chain. The probe owns every object it
 * makes until featureprobe_clear_objects, so the tests and the module share
 * them without either freeing the other's. */
typedef struct FeatureProbeObject {
    uint32_t Value;
    struct FeatureProbeObject* Next;
} FeatureProbeObject;
FEATUREPROBE_API FeatureProbeObject* featureprobe_new_object(uint32_t value, FeatureProbeObject* next);
FEATUREPROBE_API void featureprobe_clear_objects(void);

#ifdef __cplusplus
}
#endif

#endif
