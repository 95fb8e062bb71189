// A textured vertex with its normal turned into the world and the shininess beside it.
#include "Vertex.hlsli"

struct Output {
    float4 position : SV_Position;
    float4 normal : NORMAL;
    float2 uv : TEXCOORD;
    float alpha : COLOR;
};

Output main(float4 position : POSITION, float4 normal : NORMAL, float2 uv : TEXUV, float vertexAlpha : COLOR) {
    Output o;
    o.position = mul(projection, position);
    o.normal = worldNormal(normal);
    o.uv = uv;
    o.alpha = vertexAlpha * alpha;
    return o;
}
