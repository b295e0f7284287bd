#pragma once
// The product tree of a model file as text: the model's name, then each
// occurrence indented under its father with its name and, when placed, the
// point its location takes the origin to; under each occurrence the items of
// its part with their kind and, for B-rep models, their face, edge and vertex
// counts and the triangles of the tessellation they keep, if any; for meshes
// their triangles. An occurrence met again (a son listed twice, one shared by two
// fathers, a loop) prints one line naming the line of its first print. Any
// depth prints, one line per entry; past 64 levels the indentation stays and
// the line names its level.
// Nothing that differs between two writes of the same model (UUIDs, byte
// counts) is printed.

#include <cstdio>
#include <string>

class RkModelFile;
class RkString;

namespace palvex::host {

std::string Utf8(const RkString& text);

// Text from a file made safe to print on one line of a terminal: control
// characters (C0, DEL, C1) and bytes that are no UTF-8 are escaped ("\x1b",
// "\n", "\t", "\u009b", "\xff"), and so is the backslash ("\\"), so that
// the escapes read back unambiguously; all else stays as it is.
std::string Printable(const std::string& text);

void PrintModelTree(RkModelFile& model, std::FILE* out);

}  // namespace palvex::host
