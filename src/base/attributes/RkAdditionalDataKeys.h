#pragma once
// Keys of the additional-data entries the library hangs on its objects
// (RkgObjectWithAdditionalData). Keys are written with the entries, so the
// values are fixed. Later areas add their keys here.

#include <cstdint>

// RkPointerAttribute: an object a serializer, reader or mesher relates to the
// entity while it works.
constexpr std::uint32_t kRkWorkObjectKey = 10000;
// RkPointerAttribute: the compressed-geometry object built for a topological item.
constexpr std::uint32_t kRkCompressedGeometryKey = 10001;
// RkgAdditionalDataBaseTypes (the byte 73, an optional word): a face the
// compressed reader read as an iso-parametric face.
constexpr std::uint32_t kRkIsoFaceReadKey = 109;
// RkgAdditionalDataBaseTypes: on a B-spline surface a compressed read built,
// the residual code of each control point of its net as read.
constexpr std::uint32_t kRkXKNetCodesKey = 10002;
// RkPointerAttribute attached by the PRC write context; during a product-tree
// walk, the visit mark (added and removed within one walk).
constexpr std::uint32_t kRkVisitMarkKey = 10150;
// RkPointerAttribute: the object attached by markups, leaders and legacy
// features (the old-style link); on an imported solid, its product relationship.
constexpr std::uint32_t kRkAttachedObjectKey = 10151;
// RkPointerAttribute holding the entity's RkArrayOfCyclicReferenceFathers.
constexpr std::uint32_t kRkCyclicReferenceFathersKey = 10200;
// RkgAdditionalDataBaseTypes: while the native writer lays out the product
// tree, an occurrence's or part definition's record index and the largest
// placement scale met; on a linked item read from a native stream, the index
// of its target still to be resolved.
constexpr std::uint32_t kRkTreeRecordMarkKey = 10201;
// Any entry: its presence lets a markup leader be translated.
constexpr std::uint32_t kRkLeaderTranslateMarkKey = 10202;
// RkPHasAttribute: a private object of a representation item.
constexpr std::uint32_t kRkRepresentationItemPrivateKey = 10301;
// RkPHasAttribute: a private object of a product occurrence.
constexpr std::uint32_t kRkProductOccurencePrivateKey = 10302;
// RkArrayOfModellerAttributes: the entity's modeller attributes.
constexpr std::uint32_t kRkModellerAttributesKey = 11000;
// RkgAdditionalDataBaseTypes: the item blocks of a product definition or an
// occurrence, present while its base block is written in item-block mode.
constexpr std::uint32_t kRkItemBlockRecordKey = 11001;

// Physical properties derived from modeller attributes (typed base-value entries).
constexpr std::uint32_t kRkDensityKey = 201;
constexpr std::uint32_t kRkPhysicalPropertiesKey = 10500;
constexpr std::uint32_t kRkCentroidKey = 10501;
constexpr std::uint32_t kRkInertiaProductsKey = 10502;
constexpr std::uint32_t kRkInertiaMomentsKey = 10503;
