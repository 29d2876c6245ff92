// The zoom source at a quarter of the frame's size, in one draw: the picture
// (unit 0, at the frame's size) averaged over the four by four of its pixels
// a texel covers, in four bilinear reads each at the corner shared by two by
// two of them, plus the background scene (unit 1, at half size, read
// bilinearly at the texel's centre: the mean of the two by two it covers).
// Each is times its weight, clamped to 0..1 as a vertex colour is, and
// rounded to the 8-bit levels before the two are summed, as two draws into
// an 8-bit target would round them. Every sparkle of the picture reaches the
// zoom blur, as it does at half size; no read is scaled up, so no
// rasteriser's filtering precision is made larger than a level.
#version 120

uniform sampler2D t_picture;
uniform sampler2D t_added;
uniform vec2 pictureTexel;  // one pixel of the picture, in texture coordinates
uniform float pictureWeight;
uniform float addedWeight;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 across = vec2(pictureTexel.x, -pictureTexel.y);
    vec4 box = texture2D(t_picture, uv + pictureTexel) + texture2D(t_picture, uv - pictureTexel) +
               texture2D(t_picture, uv + across) + texture2D(t_picture, uv - across);
    vec4 sum = floor(box * (0.25 * clamp(pictureWeight, 0.0, 1.0) * 255.0) + 0.5);
    // The same for every pixel of the draw: without the background its read
    // is skipped.
    if (addedWeight > 0.0) sum += floor(texture2D(t_added, uv) * clamp(addedWeight, 0.0, 1.0) * 255.0 + 0.5);
    gl_FragColor = min(sum, 255.0) / 255.0;
}
