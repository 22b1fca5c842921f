#pragma once
// Where the run goes after a step: the program's steps return one of these to
// the one loop in runProgram, instead of calling each other.

namespace quarvo {

enum class Next {
  kDirectory,  // take the next directory of the walk
  kFile,       // take the next file of the walk and dispatch it
  kComplete,   // the current file is done: completion with its outcome
  kPath,       // the walk of one path is done: the next path's walk
  kEnd,        // the program ends
};

}  // namespace quarvo
