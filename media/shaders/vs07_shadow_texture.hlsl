// A textured vertex of the shadow pass, carried by the light's projection.
#include "Vertex.hlsli"

struct Output {
    float4 position : SV_Position;
    float2 uv : TEXCOORD;
    float alpha : COLOR;
};

Output main(float4 position : POSITION, float2 uv : TEXUV, float vertexAlpha : COLOR) {
    Output o;
    o.position = mul(lightProjection, position);
    o.uv = uv;
    o.alpha = vertexAlpha * alpha;
    return o;
}
