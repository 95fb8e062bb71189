// The camera guides' lines: depth-tested against the opaque 3-D surfaces (hidden behind nearer ones, soft
// within half a pixel of them), their coverage of each pixel estimated from the texture coordinate's
// screen derivatives, faded with distance, and composited through the transparent 3-D layer unless opaque.
// Every image access lies in one straight stretch before the final discard, so that an ordered variant can
// bracket it.
RasterizerOrderedTexture2D<float> depthBuffer : register(u1);
RasterizerOrderedTexture2D<float4> transparentBuffer : register(u2);
RasterizerOrderedTexture2D<float> transparentDepthBuffer : register(u3);

cbuffer Constant : register(b0) { float4 color; };

static const float kDepthScale = 51.2;

// The share of a pixel's footprint [c − f, c + f] that lies inside [0, 1].
float inside(float c, float f) {
    f = max(f, 0.00001);
    return saturate((min(c + f, 1) - max(c - f, 0)) / (2 * f));
}

float4 main(float4 position : SV_Position, float2 uv : TEXCOORD) : SV_Target0 {
    int2 p = int2(position.xy);
    float z = position.z;
    float2 f = (abs(ddx_coarse(uv)) + abs(ddy_coarse(uv))) * 0.5;
    float coverage = max(0, 1 - ((1 - inside(uv.x, f.x)) + (1 - inside(uv.y, f.y))));
    float4 c = color * coverage * (1 - min(z * 0.000001, 1));

    bool drop = false;
    float4 output = float4(0, 0, 0, 0);
    float d = depthBuffer[p];
    float t = d > 0 ? kDepthScale * (1 / d - 1 / z) + 0.5 : 1;
    if (t <= 0) {
        drop = true;
    } else if (t < 1) {
        output = t * c;
    } else if (c.a < 0.99) {
        if (c.a < 0.001) {
            drop = true;
        } else {
            float transparentDepth = transparentDepthBuffer[p];
            float4 layer = transparentBuffer[p];
            if (z >= transparentDepth) {
                transparentDepthBuffer[p] = z;
                transparentBuffer[p] = c + layer * (1 - c.a);
            } else {
                transparentBuffer[p] = layer + c * (1 - layer.a);
            }
        }
    } else {
        if (transparentDepthBuffer[p] < z) {
            transparentDepthBuffer[p] = z;
            transparentBuffer[p] = float4(0, 0, 0, 0);
        }
        depthBuffer[p] = z;
        output = c;
    }
    if (drop) discard;
    return output;
}
