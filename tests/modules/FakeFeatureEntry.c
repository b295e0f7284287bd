/* The feature entry of the fake Proevek module. It knows the handler only as
 * the ABI header lays it out, and writes its fields by raw offset as a module
 * built elsewhere would. */

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "FeatureProbe.h"
#include "legacy/features/RkFeatureModuleAbi.h"

/* Only the addresses of these two matter: they give the context and the session distinct, non-null
   identities that a test can compare with the pointers recorded later. */
static int moduleContextToken;
static int sessionToken;

static int32_t Present0(void) { return 0; }
static int32_t Present1(void) { return 0; }

/* A configured kind of -1 leaves the query's Kind as the caller set it, while the status is
   returned either way, so a test can combine any status with a written or an untouched kind. */
static int32_t Kind(void* query) {
    RkFeatureKindQuery* const record = (RkFeatureKindQuery*)query;
    featureprobe_record("kind");
    if (featureprobe_kind() != -1) {
        record->Kind = featureprobe_kind();
    }
    return featureprobe_kind_status();
}

static uint32_t Value(void* feature) {
    featureprobe_record_pointer("value", feature);
    return featureprobe_value();
}

/* The data callbacks are FakeFeatureBlocks.cpp's, which knows the records'
 * layout. */
int fakefeature_block(struct FeatureModuleBlock* record, const uint32_t* version, void* session);
int fakefeature_enumeration(struct FeatureEnumRecord* record, const uint32_t* version);

static void CreateSession(void** session) {
    featureprobe_record_pointer("session create", &sessionToken);
    *session = &sessionToken;
}

static void ReleaseSession(void** session) {
    featureprobe_record("session release");
    *session = NULL;
}

static void Release(void* context) { featureprobe_record_pointer("release", context); }

/* Copies the pointer's bytes, so the handler needs no declared type or alignment here. Slot 3, for
   example, lands three pointer sizes past RK_FEATURE_FUNCTIONS_OFFSET. */
static void Put(unsigned char* handler, unsigned slot, RkFeatureSlot function) {
    memcpy(handler + RK_FEATURE_FUNCTIONS_OFFSET + slot * sizeof(RkFeatureSlot), &function, sizeof function);
}

__attribute__((visibility("default"))) int32_t ProevekLoadFeatureFunctions(void* handler) {
    unsigned char* const bytes = (unsigned char*)handler;
    /* Read before the hook runs, so a mode set from inside the hook takes effect only at the next
       entry call. */
    const int32_t mode = featureprobe_entry_mode();
    featureprobe_record_pointer("feature entry", handler);
    /* The hook comes before the first Put and therefore sees the handler exactly as it was passed
       in. */
    featureprobe_run_entry_hook(handler);
    Put(bytes, 0, (RkFeatureSlot)&Present0);
    Put(bytes, 1, (RkFeatureSlot)&Present1);
    if (mode != FEATUREPROBE_THREE_SLOTS) {
        Put(bytes, 2, (RkFeatureSlot)&Kind);
    }
    Put(bytes, 3, (RkFeatureSlot)&Value);
    /* Leaves before slots 4 to 7, the context and the release function are written; those fields,
       like slot 2, keep whatever the handler already held. */
    if (mode == FEATUREPROBE_THREE_SLOTS) {
        return 0;
    }
    Put(bytes, 4, (RkFeatureSlot)&fakefeature_block);
    Put(bytes, 5, (RkFeatureSlot)&fakefeature_enumeration);
    Put(bytes, 6, (RkFeatureSlot)&CreateSession);
    Put(bytes, 7, (RkFeatureSlot)&ReleaseSession);
    {
        void* const context = &moduleContextToken;
        const RkFeatureReleaseFunction release = &Release;
        memcpy(bytes + RK_FEATURE_MODULE_CONTEXT_OFFSET, &context, sizeof context);
        memcpy(bytes + RK_FEATURE_RELEASE_FUNCTION_OFFSET, &release, sizeof release);
    }
    return mode == FEATUREPROBE_ANSWER_FIVE ? 5 : 0;
}
