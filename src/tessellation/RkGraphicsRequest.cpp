/*
 * Defines the request's destructor, which destroys its markup parameters and then the base.
 */
#include "tessellation/RkGraphicsRequest.h"

RkGraphicsRequest::~RkGraphicsRequest() = default;
