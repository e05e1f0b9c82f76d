/*
 * Turns bitmaps into OpenGL texture names and deletes them again; UploadTexture needs a current
 * context and a bitmap with pixels.
 */
#include "render/texture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "misc/debug_utils.h"
#include "resource/bitmap.h"

unsigned int UploadTexture(const Bitmap &bitmap, bool mipmapping)
{
    EngineAssert(bitmap.m_pixels && bitmap.m_width > 0 && bitmap.m_height > 0);

    // Texturing is switched on only for the upload and off again afterwards, but the new texture
    // stays bound to GL_TEXTURE_2D.
    glEnable(GL_TEXTURE_2D);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

    // Rows of four-byte pixels are always 4-aligned, but the unpack state is
    // shared with other code: set it rather than trust it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // With mipmapping, GLU builds the whole chain and must report 0. Without it, only level 0 is
    // given, with four components.
    if (mipmapping) {
        int result = gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, bitmap.m_width, bitmap.m_height,
                                       GL_RGBA, GL_UNSIGNED_BYTE, bitmap.m_pixels);
        EngineAssert(result == 0);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, 4, bitmap.m_width, bitmap.m_height, 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, bitmap.m_pixels);
    }
    glDisable(GL_TEXTURE_2D);
    return name;
}

void DeleteTexture(int textureID)
{
    // A negative id is taken as no texture, and nothing is deleted.
    if (textureID < 0) return;
    GLuint name = (GLuint)textureID;
    glDeleteTextures(1, &name);
}
