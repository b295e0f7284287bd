/*
 * Holds a model file by counted reference until it is destroyed.
 */
#include "model/RkModelFileServer.h"

RkModelFileServer::RkModelFileServer(RkModelFile* modelFile) : modelFile(modelFile) {}

RkModelFileServer::~RkModelFileServer() = default;
