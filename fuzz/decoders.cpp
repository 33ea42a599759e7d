// The image and OBJ decoders that the engine links as shared libraries, compiled here with the
// harnesses' coverage and sanitizers so that the fuzzer sees inside them: these definitions take the
// place of the libraries' own, which --as-needed then leaves out.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define TINYOBJLOADER_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <tiny_obj_loader.h>
