#pragma once
// The samples that passed the depth test while a camera drew, counted by the GL driver.
#include <epoxy/gl.h>

namespace gametest {

class SamplesPassed {
 public:
  void Begin() {
    if (!query_) glGenQueries(1, &query_);
    glBeginQuery(GL_SAMPLES_PASSED, query_);
    counting_ = true;
  }
  // The samples since Begin; 0 when nothing was begun.
  long End() {
    if (!counting_) return 0;
    counting_ = false;
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &samples);
    return static_cast<long>(samples);
  }

 private:
  GLuint query_ = 0;  // goes with the GL context
  bool counting_ = false;
};

}  // namespace gametest
