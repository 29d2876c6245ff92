// Screen-space distortion: every pixel is displaced along the luminance
// gradient of the picture (a refraction through its own relief) plus a slow
// ripple, by an amount that grows with power, measured in pixels through
// texWidth and texHeight. metallic tints the displaced picture towards a
// cool chrome lit from the top left; the tint fades in with power as well,
// so power 0 returns the picture exactly as it is.
#version 120

uniform sampler2D texture;
uniform float texWidth;
uniform float texHeight;
uniform float power;
uniform float metallic;

void main()
{
    vec2 uv = gl_TexCoord[0].st;
    vec2 pixel = vec2(1.0 / texWidth, 1.0 / texHeight);
    const vec3 luma = vec3(0.299, 0.587, 0.114);

    float here = dot(texture2D(texture, uv).rgb, luma);
    float right = dot(texture2D(texture, uv + vec2(pixel.x, 0.0)).rgb, luma);
    float up = dot(texture2D(texture, uv + vec2(0.0, pixel.y)).rgb, luma);
    vec2 slope = vec2(right - here, up - here);

    vec2 ripple = vec2(sin(uv.y * 37.0 + uv.x * 11.0), cos(uv.x * 29.0 - uv.y * 13.0));
    vec2 shift = power * (slope * 24.0 + ripple * 2.0) * pixel;
    vec4 colour = texture2D(texture, uv + shift);

    float light = clamp(0.5 + 2.0 * dot(slope, vec2(-0.7071, 0.7071)), 0.0, 1.0);
    vec3 chrome = dot(colour.rgb, luma) * vec3(0.85, 0.92, 1.05) + light * light * vec3(0.35, 0.37, 0.4);
    float tint = metallic * clamp(power, 0.0, 1.0) * 0.5;
    gl_FragColor = vec4(mix(colour.rgb, chrome, tint), colour.a);
}
