#ifndef _included_texture_h
#define _included_texture_h

class Bitmap;

// Uploads a bitmap as an RGBA texture of the current OpenGL context and
// gives its name. Row 0 of the texture is row 0 of the bitmap, the bottom of
// the picture. Wrap mode clamp; magnification linear, minification
// linear-mipmap-linear even without mipmaps, so whoever draws an
// unmipmapped texture sets the minification filter itself.
unsigned int UploadTexture(const Bitmap &bitmap, bool mipmapping);

// Deletes a texture name given by UploadTexture; negative names are ignored.
void DeleteTexture(int textureID);

#endif
