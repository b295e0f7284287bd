#include "tessellation/RkGraphicParameters.h"

RkGraphicParameters::RkGraphicParameters() : Results(new RkArrayOfTessData) {}

RkGraphicParameters::RkGraphicParameters(double ratio, double angle, std::uint32_t options)
    : SizeToChordRatio(ratio),
      Angle(angle),
      RefinementDistance(1.0),
      Options(options),
      Results(new RkArrayOfTessData) {}

// The root part is the copy's own: the source's additional data belong to
// the source alone, and an assignment leaves the target's in place.
RkGraphicParameters::RkGraphicParameters(const RkGraphicParameters& other)
    : RkMemoryManageableObject(), Auxiliary(other.Auxiliary), Results(other.Results), EdgeMap(other.EdgeMap) {
    CopyScalars(other);
}

RkGraphicParameters& RkGraphicParameters::operator=(const RkGraphicParameters& other) {
    if (this == &other) {
        return *this;
    }
    CopyScalars(other);
    Auxiliary = other.Auxiliary;
    Results = other.Results;
    EdgeMap = other.EdgeMap;
    return *this;
}

RkGraphicParameters::~RkGraphicParameters() = default;

void RkGraphicParameters::CopyScalars(const RkGraphicParameters& other) noexcept {
    SizeToChordRatio = other.SizeToChordRatio;
    ModelBox = other.ModelBox;
    ChordHeight = other.ChordHeight;
    Angle = other.Angle;
    MinimumAngle = other.MinimumAngle;
    RefinementDistance = other.RefinementDistance;
    FacesSkipped = other.FacesSkipped;
    Options = other.Options;
    ExtraBandsFirst = other.ExtraBandsFirst;
    ExtraBandsSecond = other.ExtraBandsSecond;
}

RkTessellationRecord::~RkTessellationRecord() = default;

void RkGraphicParameters::ResetResults(RkGraphicParameters& parameters) {
    parameters.Auxiliary.Release();
    RkArrayOfTessData& results = *parameters.Results;
    // The entries stay in the storage beyond the size: a reuse run finds
    // them in their slots. Each is released once, when a later run
    // overwrites its slot, when the storage is replaced or when the array
    // dies.
    results.Items.size = 0;
    results.BoundingSphere = RkBoundingSphere();
}

void RkGraphicParameters::ScaleResults(double factor) { Results.Get()->Scale(factor); }
