// Full-screen passes (blur, video, distort1): the quad as transformed by the
// fixed-function matrices, with its texture coordinates from unit 0.
#version 120

void main()
{
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = ftransform();
}
