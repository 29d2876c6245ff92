// A copy and additive copies in one draw: the picture on unit 0 and the one
// added to it on unit 1 (either may be smaller; both are read bilinearly and
// clamped), each times its weight, clamped to 0..1 as a vertex colour is;
// with zoomWeight above 0 also the zoom blur on unit 2 (summed at quarter
// size, read back up bilinearly) times that weight. Each is rounded to the
// 8-bit levels before they are summed, as the copy and the additive draws
// into an 8-bit target would round them. The composition draws the main
// picture, the glow and the zoom blur with it.
#version 120

uniform sampler2D t_picture;
uniform sampler2D t_added;
uniform sampler2D t_zoom;
uniform float pictureWeight;
uniform float addedWeight;
uniform float zoomWeight;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec4 picture = floor(texture2D(t_picture, uv) * clamp(pictureWeight, 0.0, 1.0) * 255.0 + 0.5);
    vec4 added = floor(texture2D(t_added, uv) * clamp(addedWeight, 0.0, 1.0) * 255.0 + 0.5);
    vec4 sum = picture + added;
    // The same for every pixel of the draw: without the zoom blur its read
    // is skipped.
    if (zoomWeight > 0.0) sum += floor(texture2D(t_zoom, uv) * clamp(zoomWeight, 0.0, 1.0) * 255.0 + 0.5);
    gl_FragColor = min(sum, 255.0) / 255.0;
}
