#ifndef RK_FEATURE_MODULE_ABI_H
#define RK_FEATURE_MODULE_ABI_H
/*
 * What a feature module sees of the handler it is given: the address passed
 * to its "<Name>LoadFeatureFunctions" entry is the handler itself, and the
 * module writes the fields below at these offsets from it (64-bit layout,
 * little-endian, 136 bytes in all). Offsets 0 to 47 are the library's own.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct FeatureModuleBlock;
struct FeatureEnumRecord;

/* Slots 0 and 1: only their presence is tested. */
typedef int32_t (*RkFeatureFunction0)(void);
typedef int32_t (*RkFeatureFunction1)(void);
/* Slot 2: answers 0 after writing the kind code of the query record. */
typedef int32_t (*RkFeatureFunction2)(void* kindQuery);
/* Slot 3: a value of the module's for the feature. */
typedef uint32_t (*RkFeatureFunction3)(void* feature);
/* Slot 4: turns a module object into a data block (mode 1) or back (mode 0). */
typedef int (*RkFeatureFunction4)(struct FeatureModuleBlock* record, const uint32_t* version, void* session);
/* Slot 5: lists the values of an enumerated atom; 0 when it filled them. */
typedef int (*RkFeatureFunction5)(struct FeatureEnumRecord* record, const uint32_t* version);
/* Slot 6 makes the module's session of one file, slot 7 releases it. */
typedef void (*RkFeatureFunction6)(void** session);
typedef void (*RkFeatureFunction7)(void** session);

/* Called with ModuleContext when the handler lets the module go. */
typedef void (*RkFeatureReleaseFunction)(void* moduleContext);

/* An untyped slot; each slot is read and written as its own type above. */
typedef void (*RkFeatureSlot)(void);

#define RK_FEATURE_SLOT_COUNT 8

/* The module's part of the handler, at RK_FEATURE_FIELDS_OFFSET. */
typedef struct RkFeatureModuleFields {
    uint32_t ReaderType;
    uint32_t Padding;
    void* ModuleContext;
    RkFeatureReleaseFunction ReleaseFunction;
    RkFeatureSlot Functions[RK_FEATURE_SLOT_COUNT];
} RkFeatureModuleFields;

#define RK_FEATURE_HANDLER_SIZE 136
#define RK_FEATURE_FIELDS_OFFSET 48
#define RK_FEATURE_READER_TYPE_OFFSET 48
#define RK_FEATURE_MODULE_CONTEXT_OFFSET 56
#define RK_FEATURE_RELEASE_FUNCTION_OFFSET 64
#define RK_FEATURE_FUNCTIONS_OFFSET 72

/* The record slot 2 receives: the module sets Kind and answers 0. */
typedef struct RkFeatureKindQuery {
    void* Feature;
    uint64_t Reserved[2];
    int32_t Kind;
    uint32_t Padding;
} RkFeatureKindQuery;

/* One entry of an enumeration list: the value and the library's text handle
 * of its name. */
typedef struct RkFeatureEnumEntryAbi {
    uint32_t Value;
    uint32_t Padding;
    void* Name;
} RkFeatureEnumEntryAbi;

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(RkFeatureModuleFields) == RK_FEATURE_HANDLER_SIZE - RK_FEATURE_FIELDS_OFFSET);
static_assert(sizeof(RkFeatureKindQuery) == 32);
static_assert(sizeof(RkFeatureEnumEntryAbi) == 16);
#else
_Static_assert(sizeof(RkFeatureModuleFields) == RK_FEATURE_HANDLER_SIZE - RK_FEATURE_FIELDS_OFFSET, "fields");
_Static_assert(sizeof(RkFeatureKindQuery) == 32, "kind query");
_Static_assert(sizeof(RkFeatureEnumEntryAbi) == 16, "enumeration entry");
#endif

#endif
